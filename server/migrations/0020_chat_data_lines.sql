-- Proposal cards, their decisions and comments on a value name the players concerned and the values
-- themselves: they reach only the members who may see the team's data. Plain chat lines (and an
-- administrator's) reach everybody who reads the chat, as before. Change events follow, since the
-- realtime service reads each row as its subscriber.

drop policy if exists messages_read on public.team_messages;
create policy messages_read on public.team_messages for select to authenticated
  using (private.can_read_chat(team_id, auth.uid())
         and ((kind in ('message', 'admin') and target_key is null)
              or private.is_admin(auth.uid())
              or private.sees_team_data(team_id, auth.uid())));

-- An administrator who joins another user's team (to follow it for support) stays out of its
-- member list: his membership row is visible to himself alone. Clients hide administrators too,
-- but a client that does not must still not show them.

drop policy if exists members_read on public.team_members;
create policy members_read on public.team_members for select to authenticated
  using (user_id = auth.uid()
         or (not private.is_admin(user_id)
             and (private.is_owner(team_id, auth.uid())
                  or private.member_status(team_id, auth.uid()) = 'active'
                  or private.is_admin(auth.uid()))));

-- An administrator who joins another user's team stays out of its member list (0007); the team's
-- view of his profile stays hidden too, or his name would show to every member.

drop policy if exists member_profiles_read on public.member_profiles;
create policy member_profiles_read on public.member_profiles for select to authenticated
  using (id = auth.uid() or private.is_admin(auth.uid())
         or (not private.is_admin(id) and private.shares_team(id, auth.uid())));

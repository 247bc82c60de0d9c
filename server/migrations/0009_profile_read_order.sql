-- Reading profiles: most reads are of the caller's own row, so that test comes first and the
-- administrator and team checks (each a function call planned anew) run only for other rows.
-- The order in which separate permissive rules are joined is the database's choice; an OR within
-- one rule stops at its first true term, so the reading rules become one with the cheap test first.

drop policy if exists profiles_admin_read on public.profiles;
drop policy if exists profiles_team_read on public.profiles;
drop policy if exists profiles_read on public.profiles;
create policy profiles_read on public.profiles for select to authenticated
  using (id = auth.uid() or private.is_admin(auth.uid()) or private.shares_team(id, auth.uid()));

-- A profile row holds its owner's private details whatever public_extra_info says, so only its
-- owner and the administrators read it. The people of a team read each other through
-- member_profiles, which carries the details only while their owner makes them public.

drop policy if exists profiles_read on public.profiles;
create policy profiles_read on public.profiles for select to authenticated
  using (id = auth.uid() or private.is_admin(auth.uid()));

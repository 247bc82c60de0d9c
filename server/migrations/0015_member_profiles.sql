-- What the people of a team see of each other's profile. A profile row holds private details
-- (phone, birth date, height, city, club, hand, previous teams, shirt, court role, team) that its
-- owner shows to the team only with public_extra_info. Row rules decide on whole rows, so the team
-- reads member_profiles: the same people, the names, photo, role, staff role and guest relation
-- always, the details only while the owner makes them public. The database keeps it in step with
-- the profile; memberships embed it as they embed the profile. Once the application reads other
-- people through it, the profile row itself is left to its owner and the administrators.

create table if not exists public.member_profiles (
  id uuid primary key references public.profiles (id) on delete cascade,
  first_name text,
  last_name text,
  avatar_url text,
  role text,
  staff_role text,
  guest_relation text,
  public_extra_info boolean not null default false,
  birth_date date,
  phone text,
  height_cm integer,
  city text,
  club text,
  dominant_hand text,
  previous_teams text,
  guest_team text,
  jersey_number integer,
  court_role text,
  team_name text,
  updated_at timestamptz not null default now()
);

create or replace function private.publish_profile(p_profile public.profiles) returns void
  language plpgsql volatile security definer set search_path = ''
  as $$
  declare
    v_public boolean := p_profile.public_extra_info;
  begin
    insert into public.member_profiles (id, first_name, last_name, avatar_url, role, staff_role, guest_relation,
                                        public_extra_info, birth_date, phone, height_cm, city, club, dominant_hand,
                                        previous_teams, guest_team, jersey_number, court_role, team_name, updated_at)
    values (p_profile.id, p_profile.first_name, p_profile.last_name, p_profile.avatar_url, p_profile.role,
            p_profile.staff_role, p_profile.guest_relation, v_public,
            case when v_public then p_profile.birth_date end, case when v_public then p_profile.phone end,
            case when v_public then p_profile.height_cm end, case when v_public then p_profile.city end,
            case when v_public then p_profile.club end, case when v_public then p_profile.dominant_hand end,
            case when v_public then p_profile.previous_teams end, case when v_public then p_profile.guest_team end,
            case when v_public then p_profile.jersey_number end, case when v_public then p_profile.court_role end,
            case when v_public then p_profile.team_name end, p_profile.updated_at)
    on conflict (id) do update
      set first_name = excluded.first_name, last_name = excluded.last_name, avatar_url = excluded.avatar_url,
          role = excluded.role, staff_role = excluded.staff_role, guest_relation = excluded.guest_relation,
          public_extra_info = excluded.public_extra_info, birth_date = excluded.birth_date, phone = excluded.phone,
          height_cm = excluded.height_cm, city = excluded.city, club = excluded.club,
          dominant_hand = excluded.dominant_hand, previous_teams = excluded.previous_teams,
          guest_team = excluded.guest_team, jersey_number = excluded.jersey_number,
          court_role = excluded.court_role, team_name = excluded.team_name, updated_at = excluded.updated_at;
  end
  $$;

create or replace function private.on_profile_written() returns trigger
  language plpgsql security definer set search_path = ''
  as $$
  begin
    perform private.publish_profile(new);
    return null;
  end
  $$;

drop trigger if exists on_profile_written on public.profiles;
create trigger on_profile_written after insert or update on public.profiles
  for each row execute function private.on_profile_written();

do $$
declare
  v_profile public.profiles;
begin
  for v_profile in select * from public.profiles p
                    where not exists (select 1 from public.member_profiles m where m.id = p.id) loop
    perform private.publish_profile(v_profile);
  end loop;
  -- Memberships embed the team's view of the member.
  if not exists (select 1 from pg_constraint where conname = 'team_members_member_profile_fkey') then
    alter table public.team_members add constraint team_members_member_profile_fkey
      foreign key (user_id) references public.member_profiles (id) on delete cascade;
  end if;
end
$$;

revoke all on public.member_profiles from anon, authenticated;
alter table public.member_profiles enable row level security;
grant select on public.member_profiles to authenticated;

drop policy if exists member_profiles_read on public.member_profiles;
create policy member_profiles_read on public.member_profiles for select to authenticated
  using (id = auth.uid() or private.is_admin(auth.uid()) or private.shares_team(id, auth.uid()));

revoke all on function private.publish_profile(public.profiles), private.on_profile_written()
  from public, anon, authenticated;

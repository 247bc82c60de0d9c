-- A profile's texts travel far: the name goes into every chat line its owner writes, the whole
-- team view to every member. Each field keeps the limits of the form that writes it (numbers their
-- ranges); anything beyond is refused, whatever wrote it (the profile form, a direct request, or the
-- sign-up metadata a new profile is made from).

create or replace function private.limit_profile() returns trigger
  language plpgsql security definer set search_path = ''
  as $$
  declare
    v_field record;
  begin
    for v_field in
      select f.name, f.value, f.size
        from (values ('first_name', new.first_name, 100), ('last_name', new.last_name, 100),
                     ('phone', new.phone, 40), ('city', new.city, 100), ('team_name', new.team_name, 100),
                     ('club', new.club, 100), ('previous_teams', new.previous_teams, 300),
                     ('guest_team', new.guest_team, 100), ('court_role', new.court_role, 50),
                     ('staff_role', new.staff_role, 50), ('dominant_hand', new.dominant_hand, 20),
                     ('guest_relation', new.guest_relation, 20), ('avatar_url', new.avatar_url, 1000))
             as f (name, value, size)
       where length(f.value) > f.size loop
      raise exception 'TOO_LARGE: % is longer than % characters', v_field.name, v_field.size using errcode = '54000';
    end loop;
    if new.jersey_number not between 0 and 99 then
      raise exception 'INVALID_VALUE: jersey_number is outside 0-99' using errcode = '22023';
    end if;
    if new.height_cm not between 50 and 260 then
      raise exception 'INVALID_VALUE: height_cm is outside 50-260' using errcode = '22023';
    end if;
    return new;
  end
  $$;

drop trigger if exists limit_profile on public.profiles;
create trigger limit_profile before insert or update on public.profiles
  for each row execute function private.limit_profile();

revoke all on function private.limit_profile() from public, anon, authenticated;

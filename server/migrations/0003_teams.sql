-- Shared teams: the online twin of a local team, its members and followers, the published data
-- and the training sheets taken from it.

create table if not exists public.teams (
  id uuid primary key default gen_random_uuid(),
  owner_id uuid not null references auth.users (id) on delete cascade,
  name text not null default '',
  join_code text not null unique,
  local_ref text,
  group_permissions jsonb not null default '{}'::jsonb check (jsonb_typeof(group_permissions) = 'object'),
  created_at timestamptz not null default now(),
  unique (owner_id, local_ref)
);

create table if not exists public.team_members (
  team_id uuid not null references public.teams (id) on delete cascade,
  -- References the profile so that memberships can embed the member's public profile.
  user_id uuid not null references public.profiles (id) on delete cascade,
  role text not null default 'athlete' check (role in ('coach', 'athlete')),
  status text not null check (status in ('active', 'follower', 'requested', 'blocked')),
  player_id text,
  suggested_player_id text,
  permissions jsonb not null default '{}'::jsonb check (jsonb_typeof(permissions) = 'object'),
  joined_at timestamptz not null default now(),
  primary key (team_id, user_id)
);
create index if not exists team_members_user on public.team_members (user_id);

create table if not exists public.team_shared_data (
  team_id uuid primary key references public.teams (id) on delete cascade,
  data jsonb not null check (jsonb_typeof(data) = 'object'),
  updated_at text not null check (updated_at ~ '^\d{4}-\d{2}-\d{2}[T ]\d{2}:\d{2}'),
  notify_at text
);

create table if not exists public.team_sheets (
  team_id uuid not null references public.teams (id) on delete cascade,
  position integer not null,
  sheet_id text,
  player_id text,
  data jsonb not null,
  primary key (team_id, position)
);

-- The published document itself. The public row keeps only the times (its data column reads as an
-- empty object), so that no direct read and no change event ever carries a whole document: members
-- get it through get_shared_data, stripped to what each of them may see.
create table if not exists private.team_documents (
  team_id uuid primary key references public.teams (id) on delete cascade,
  data jsonb not null
);

-- Wrong join codes per caller, for the attempt limit.
create table if not exists private.join_attempts (
  user_id uuid not null references auth.users (id) on delete cascade,
  at timestamptz not null default now()
);
create index if not exists join_attempts_user_at on private.join_attempts (user_id, at);

-- ---------------------------------------------------------------------------------------------
-- Helpers

create or replace function private.perm_keys() returns text[]
  language sql immutable set search_path = ''
  as $$ select array['see_data', 'see_all_sheets', 'comment', 'chat', 'propose', 'see_contacts',
                     'see_actions', 'see_trajectories', 'see_attendance', 'see_video'] $$;

create or replace function private.default_perm(p_group text, p_key text) returns boolean
  language sql immutable set search_path = ''
  as $$
    select p_key = 'see_video'
        or (p_group = 'athlete'
            and p_key in ('see_contacts', 'see_actions', 'see_trajectories', 'see_attendance'))
  $$;

-- Only the ten known keys with boolean values survive.
create or replace function private.clean_perms(p_perms jsonb) returns jsonb
  language sql immutable set search_path = ''
  as $$
    select coalesce(jsonb_object_agg(e.key, e.value), '{}'::jsonb)
      from jsonb_each(case when jsonb_typeof(p_perms) = 'object' then p_perms else '{}'::jsonb end) e
     where e.key = any (private.perm_keys()) and jsonb_typeof(e.value) = 'boolean'
  $$;

create or replace function private.team_owner(p_team uuid) returns uuid
  language sql stable security definer set search_path = ''
  as $$ select t.owner_id from public.teams t where t.id = p_team $$;

create or replace function private.member_status(p_team uuid, p_user uuid) returns text
  language sql stable security definer set search_path = ''
  as $$
    select coalesce((select m.status from public.team_members m where m.team_id = p_team and m.user_id = p_user), '')
  $$;

create or replace function private.is_owner(p_team uuid, p_user uuid) returns boolean
  language sql stable security definer set search_path = ''
  as $$ select p_user is not null and exists (select 1 from public.teams t where t.id = p_team and t.owner_id = p_user) $$;

-- Owner or an active coach: the people who run the team.
create or replace function private.is_manager(p_team uuid, p_user uuid) returns boolean
  language sql stable security definer set search_path = ''
  as $$
    select private.is_owner(p_team, p_user)
        or exists (select 1 from public.team_members m
                    where m.team_id = p_team and m.user_id = p_user
                      and m.status = 'active' and m.role = 'coach')
  $$;

-- Owner, active member or follower: who may read the team's data at all.
create or replace function private.can_see_team(p_team uuid, p_user uuid) returns boolean
  language sql stable security definer set search_path = ''
  as $$
    select private.is_owner(p_team, p_user)
        or exists (select 1 from public.team_members m
                    where m.team_id = p_team and m.user_id = p_user
                      and m.status in ('active', 'follower'))
  $$;

-- Effective permission: the member's own value, else the team's value for the member's group,
-- else the group default. The owner and active coaches hold every permission.
create or replace function private.has_perm(p_team uuid, p_user uuid, p_key text) returns boolean
  language plpgsql stable security definer set search_path = ''
  as $$
  declare
    v_member public.team_members;
    v_group text;
    v_groups jsonb;
  begin
    if private.is_owner(p_team, p_user) then
      return true;
    end if;
    select * into v_member from public.team_members m where m.team_id = p_team and m.user_id = p_user;
    if not found or v_member.status not in ('active', 'follower') then
      return false;
    end if;
    if v_member.status = 'active' and v_member.role = 'coach' then
      return true;
    end if;
    if jsonb_typeof(v_member.permissions -> p_key) = 'boolean' then
      return (v_member.permissions ->> p_key)::boolean;
    end if;
    v_group := case when v_member.status = 'active' then 'athlete' else 'follower' end;
    select t.group_permissions into v_groups from public.teams t where t.id = p_team;
    if jsonb_typeof(v_groups -> v_group -> p_key) = 'boolean' then
      return (v_groups -> v_group ->> p_key)::boolean;
    end if;
    return private.default_perm(v_group, p_key);
  end
  $$;

-- json, not jsonb: the keys keep their documented order.
create or replace function private.effective_perms(p_team uuid, p_user uuid) returns json
  language sql stable security definer set search_path = ''
  as $$
    select json_object_agg(k, private.has_perm(p_team, p_user, k) order by o)
      from unnest(private.perm_keys()) with ordinality as u(k, o)
  $$;

-- Random code of 8 symbols from a 32-symbol alphabet without look-alikes (40 bits).
create or replace function private.new_join_code() returns text
  language plpgsql volatile set search_path = ''
  as $$
  declare
    v_alphabet constant text := 'ABCDEFGHJKLMNPQRSTUVWXYZ23456789';
    v_bytes bytea := extensions.gen_random_bytes(8);
    v_code text := '';
  begin
    for i in 0 .. 7 loop
      v_code := v_code || substr(v_alphabet, (get_byte(v_bytes, i) % 32) + 1, 1);
    end loop;
    return v_code;
  end
  $$;

create or replace function private.team_json(p_team uuid) returns jsonb
  language sql stable security definer set search_path = ''
  as $$
    select jsonb_build_object('id', t.id, 'owner_id', t.owner_id, 'name', t.name, 'join_code', t.join_code,
                              'local_ref', t.local_ref, 'group_permissions', t.group_permissions)
      from public.teams t where t.id = p_team
  $$;

-- An array as it is, anything else as an empty array: documents come from clients.
create or replace function private.array_or_empty(p_value jsonb) returns jsonb
  language sql immutable set search_path = ''
  as $$ select case when jsonb_typeof(p_value) = 'array' then p_value else '[]'::jsonb end $$;

-- What a caller may see of the published document. Only the shared team and its own items are
-- kept (another team of the owner never travels with it), then each permission the caller lacks
-- removes its part.
create or replace function private.strip_shared(p_doc jsonb, p_team uuid, p_user uuid) returns jsonb
  language plpgsql stable security definer set search_path = ''
  as $$
  declare
    v_ref text;
    v_doc jsonb := p_doc;
    v_player text;
    v_contacts boolean := private.has_perm(p_team, p_user, 'see_contacts');
    v_trajectories boolean := private.has_perm(p_team, p_user, 'see_trajectories');
    v_attendance boolean := private.has_perm(p_team, p_user, 'see_attendance');
    v_video boolean := private.has_perm(p_team, p_user, 'see_video');
    v_all_sheets boolean := private.has_perm(p_team, p_user, 'see_all_sheets');
  begin
    if private.is_owner(p_team, p_user) then
      return p_doc;
    end if;
    select t.local_ref into v_ref from public.teams t where t.id = p_team;
    select m.player_id into v_player from public.team_members m where m.team_id = p_team and m.user_id = p_user;

    v_doc := v_doc - 'activeTeamId' - 'teamProfile' - 'exerciseCatalog' - 'checklistProgress'
                   - 'appSettings' - 'matchObjectivesDefaults';
    v_doc := jsonb_set(v_doc, '{teams}', coalesce((
      select jsonb_agg(
               case when v_contacts then t.value
                    else t.value
                         || jsonb_build_object('players', coalesce((
                              select jsonb_agg(case when jsonb_typeof(p.value) <> 'object' then p.value
                                                    else p.value - 'medCertB64' - 'medCertExpiry' - 'note'
                                                         || jsonb_build_object('email', null, 'phone', null,
                                                                               'birthDate', null) end
                                               order by p.ordinality)
                                from jsonb_array_elements(private.array_or_empty(t.value -> 'players'))
                                     with ordinality p), '[]'::jsonb))
                         || case when jsonb_typeof(t.value -> 'staff') = 'array' then jsonb_build_object('staff', (
                              select jsonb_agg(case when jsonb_typeof(s.value) <> 'object' then s.value
                                                    else s.value - 'email' - 'phone' - 'birthDate' end
                                               order by s.ordinality)
                                from jsonb_array_elements(t.value -> 'staff') with ordinality s))
                            else '{}'::jsonb end
               end order by t.ordinality)
        from jsonb_array_elements(private.array_or_empty(p_doc -> 'teams'))
             with ordinality t
       where t.value ->> 'id' = v_ref), '[]'::jsonb));

    v_doc := jsonb_set(v_doc, '{matches}', coalesce((
      select jsonb_agg(private.strip_match(m.value, v_trajectories, v_video) order by m.ordinality)
        from jsonb_array_elements(private.array_or_empty(p_doc -> 'matches'))
             with ordinality m
       where m.value ->> 'teamId' = v_ref), '[]'::jsonb));

    v_doc := jsonb_set(v_doc, '{schedule}', coalesce((
      select jsonb_agg(case when v_attendance then e.value else e.value - 'attendances' end order by e.ordinality)
        from jsonb_array_elements(private.array_or_empty(p_doc -> 'schedule'))
             with ordinality e
       where e.value ->> 'teamId' = v_ref), '[]'::jsonb));

    if v_doc ? 'trainingSheets' then
      v_doc := jsonb_set(v_doc, '{trainingSheets}', coalesce((
        select jsonb_agg(s.value order by s.ordinality)
          from jsonb_array_elements(private.array_or_empty(p_doc -> 'trainingSheets')) with ordinality s
         where (s.value ->> 'teamId' = v_ref or not (s.value ? 'teamId'))
           and (v_all_sheets or (v_player is not null and s.value ->> 'playerId' = v_player))), '[]'::jsonb));
    end if;
    return v_doc;
  end
  $$;

create or replace function private.strip_action(p_action jsonb, p_trajectories boolean, p_video boolean) returns jsonb
  language sql immutable set search_path = ''
  as $$
    select case when jsonb_typeof(p_action) <> 'object' then p_action
                else p_action - case when p_trajectories then '{}'::text[] else array['trajectory', 'trajectory2'] end
                              - case when p_video then '{}'::text[] else array['videoSeconds'] end
           end
  $$;

create or replace function private.strip_match(p_match jsonb, p_trajectories boolean, p_video boolean) returns jsonb
  language sql immutable set search_path = ''
  as $$
    select case
      when (p_trajectories and p_video) or jsonb_typeof(p_match) <> 'object' then p_match
      else p_match
        || jsonb_build_object('players', coalesce((
             select jsonb_agg(case when jsonb_typeof(pl.value -> 'actions') = 'array'
                                   then pl.value || jsonb_build_object('actions', (
                                          select coalesce(jsonb_agg(private.strip_action(a.value, p_trajectories, p_video)
                                                                    order by a.ordinality), '[]'::jsonb)
                                            from jsonb_array_elements(pl.value -> 'actions') with ordinality a))
                                   else pl.value end order by pl.ordinality)
               from jsonb_array_elements(private.array_or_empty(p_match -> 'players')) with ordinality pl), '[]'::jsonb))
        || jsonb_build_object('allActions', coalesce((
             select jsonb_agg(private.strip_action(a.value, p_trajectories, p_video) order by a.ordinality)
               from jsonb_array_elements(private.array_or_empty(p_match -> 'allActions')) with ordinality a), '[]'::jsonb))
        || case when p_video then '{}'::jsonb
                else jsonb_build_object('videoUrl', null)
                     || case when jsonb_typeof(p_match -> 'genericEvents') = 'array'
                             then jsonb_build_object('genericEvents', (
                                    select jsonb_agg(private.strip_action(g.value, true, false) order by g.ordinality)
                                      from jsonb_array_elements(p_match -> 'genericEvents') with ordinality g))
                             else '{}'::jsonb end
           end
    end
  $$;

-- A publication moves the document into its private table and fills the team's training sheets
-- from it. A document without the team would leave every follower with nothing: it is refused.
create or replace function private.on_shared_data_written() returns trigger
  language plpgsql security definer set search_path = ''
  as $$
  declare
    v_ref text := (select t.local_ref from public.teams t where t.id = new.team_id);
  begin
    if tg_op = 'UPDATE' and new.data = '{}'::jsonb then
      return new;
    end if;
    if jsonb_typeof(new.data -> 'teams') <> 'array' or jsonb_array_length(new.data -> 'teams') = 0 then
      raise exception 'INVALID_DATA: the document holds no team' using errcode = '22023';
    end if;
    insert into private.team_documents (team_id, data) values (new.team_id, new.data)
    on conflict (team_id) do update set data = excluded.data;
    delete from public.team_sheets where team_id = new.team_id;
    if jsonb_typeof(new.data -> 'trainingSheets') = 'array' then
      insert into public.team_sheets (team_id, position, sheet_id, player_id, data)
      select new.team_id, s.ordinality::integer, s.value ->> 'id', s.value ->> 'playerId', s.value
        from jsonb_array_elements(new.data -> 'trainingSheets') with ordinality s
       where jsonb_typeof(s.value) = 'object'
         and (not (s.value ? 'teamId') or s.value ->> 'teamId' = v_ref);
    end if;
    new.data := '{}'::jsonb;
    return new;
  end
  $$;

drop trigger if exists on_shared_data_written on public.team_shared_data;
create trigger on_shared_data_written before insert or update on public.team_shared_data
  for each row execute function private.on_shared_data_written();

-- ---------------------------------------------------------------------------------------------
-- Privileges and row rules

revoke all on public.teams, public.team_members, public.team_shared_data, public.team_sheets
  from anon, authenticated;
revoke all on all tables in schema private from public, anon, authenticated;

alter table public.teams enable row level security;
alter table public.team_members enable row level security;
alter table public.team_shared_data enable row level security;
alter table public.team_sheets enable row level security;

grant select, delete on public.teams to authenticated;
grant select, delete on public.team_members to authenticated;
grant select, insert, update, delete on public.team_shared_data to authenticated;
grant select on public.team_sheets to authenticated;

drop policy if exists teams_read on public.teams;
create policy teams_read on public.teams for select to authenticated
  using (owner_id = auth.uid()
         or private.member_status(id, auth.uid()) in ('active', 'follower', 'requested')
         or private.is_admin(auth.uid()));
drop policy if exists teams_owner_delete on public.teams;
create policy teams_owner_delete on public.teams for delete to authenticated
  using (owner_id = auth.uid());

drop policy if exists members_read on public.team_members;
create policy members_read on public.team_members for select to authenticated
  using (user_id = auth.uid()
         or private.is_owner(team_id, auth.uid())
         or private.member_status(team_id, auth.uid()) = 'active'
         or private.is_admin(auth.uid()));
-- Leaving is one's own delete, except for the owner (who deletes the team) and a blocked member
-- (whose row is what keeps the code from letting him back in); the owner removes anybody else.
drop policy if exists members_delete on public.team_members;
create policy members_delete on public.team_members for delete to authenticated
  using ((user_id = auth.uid() and status <> 'blocked' and not private.is_owner(team_id, auth.uid()))
         or (private.is_owner(team_id, auth.uid()) and user_id <> auth.uid()));

drop policy if exists shared_read on public.team_shared_data;
create policy shared_read on public.team_shared_data for select to authenticated
  using (private.can_see_team(team_id, auth.uid()) or private.is_admin(auth.uid()));
drop policy if exists shared_owner_insert on public.team_shared_data;
create policy shared_owner_insert on public.team_shared_data for insert to authenticated
  with check (private.is_owner(team_id, auth.uid()));
drop policy if exists shared_owner_update on public.team_shared_data;
create policy shared_owner_update on public.team_shared_data for update to authenticated
  using (private.is_owner(team_id, auth.uid())) with check (private.is_owner(team_id, auth.uid()));
drop policy if exists shared_owner_delete on public.team_shared_data;
create policy shared_owner_delete on public.team_shared_data for delete to authenticated
  using (private.is_owner(team_id, auth.uid()));

drop policy if exists sheets_read on public.team_sheets;
create policy sheets_read on public.team_sheets for select to authenticated
  using (private.is_admin(auth.uid())
         or private.has_perm(team_id, auth.uid(), 'see_all_sheets')
         or (player_id is not null
             and player_id = (select m.player_id from public.team_members m
                               where m.team_id = team_sheets.team_id and m.user_id = auth.uid()
                                 and m.status in ('active', 'follower'))));

create or replace function private.shares_team(p_profile uuid, p_viewer uuid) returns boolean
  language sql stable security definer set search_path = ''
  as $$
    select p_viewer is not null and exists (
      select 1 from public.teams t
       where (t.owner_id = p_viewer
              or exists (select 1 from public.team_members v where v.team_id = t.id and v.user_id = p_viewer
                                                               and v.status = 'active'))
         and (t.owner_id = p_profile
              or exists (select 1 from public.team_members m where m.team_id = t.id and m.user_id = p_profile)))
  $$;

-- The owner and active members see the profiles of the team's people; followers see none.
drop policy if exists profiles_team_read on public.profiles;
create policy profiles_team_read on public.profiles for select to authenticated
  using (private.shares_team(id, auth.uid()));

-- ---------------------------------------------------------------------------------------------
-- Procedures

create or replace function private.require_user(p_allow_anonymous boolean) returns uuid
  language plpgsql stable security definer set search_path = ''
  as $$
  declare
    v_user uuid := auth.uid();
  begin
    if v_user is null or not exists (select 1 from auth.users u where u.id = v_user)
       or (not p_allow_anonymous and private.is_anonymous(v_user)) then
      raise exception 'NOT_ALLOWED' using errcode = '42501';
    end if;
    return v_user;
  end
  $$;

create or replace function private.require_manager(p_team uuid, p_target uuid) returns uuid
  language plpgsql stable security definer set search_path = ''
  as $$
  declare
    v_user uuid := private.require_user(false);
  begin
    if not private.is_manager(p_team, v_user) then
      raise exception 'NOT_ALLOWED' using errcode = '42501';
    end if;
    if p_target is not null then
      if private.is_owner(p_team, p_target) then
        raise exception 'NOT_ALLOWED: the owner cannot be changed' using errcode = '42501';
      end if;
      if private.member_status(p_team, p_target) = '' then
        raise exception 'NOT_FOUND: no such member' using errcode = 'P0002';
      end if;
      -- A co-coach does not act on another coach; only the owner does.
      if not private.is_owner(p_team, v_user) and exists (
           select 1 from public.team_members m
            where m.team_id = p_team and m.user_id = p_target and m.role = 'coach' and m.status = 'active') then
        raise exception 'NOT_ALLOWED' using errcode = '42501';
      end if;
    end if;
    return v_user;
  end
  $$;

create or replace function private.require_owner(p_team uuid) returns uuid
  language plpgsql stable security definer set search_path = ''
  as $$
  declare
    v_user uuid := private.require_user(false);
  begin
    if not private.is_owner(p_team, v_user) then
      raise exception 'NOT_ALLOWED' using errcode = '42501';
    end if;
    return v_user;
  end
  $$;

create or replace function public.share_team(p_name text, p_local_ref text) returns jsonb
  language plpgsql volatile security definer set search_path = ''
  as $$
  declare
    v_user uuid := private.require_user(false);
    v_team uuid;
  begin
    if p_local_ref is null or length(p_local_ref) = 0 or length(p_local_ref) > 200
       or length(coalesce(p_name, '')) > 200 then
      raise exception 'INVALID_ARGUMENT' using errcode = '22023';
    end if;
    select t.id into v_team from public.teams t where t.owner_id = v_user and t.local_ref = p_local_ref;
    if found then
      if coalesce(p_name, '') <> '' then
        update public.teams set name = p_name where id = v_team and name is distinct from p_name;
      end if;
      return private.team_json(v_team);
    end if;
    loop
      begin
        insert into public.teams (owner_id, name, join_code, local_ref)
        values (v_user, coalesce(p_name, ''), private.new_join_code(), p_local_ref)
        returning id into v_team;
        exit;
      exception when unique_violation then
        -- Either the code was taken (draw again) or the same team was shared at the same time.
        select t.id into v_team from public.teams t where t.owner_id = v_user and t.local_ref = p_local_ref;
        if found then
          return private.team_json(v_team);
        end if;
      end;
    end loop;
    insert into public.team_members (team_id, user_id, role, status)
    values (v_team, v_user, 'coach', 'active')
    on conflict (team_id, user_id) do nothing;
    return private.team_json(v_team);
  end
  $$;

-- A wrong code answers a team without id (so the attempt is recorded, not rolled back); the
-- caller reads it as an invalid code.
create or replace function public.follow_team_by_code(p_code text) returns jsonb
  language plpgsql volatile security definer set search_path = ''
  as $$
  declare
    v_user uuid := private.require_user(true);
    v_team uuid;
    v_status text;
  begin
    delete from private.join_attempts a where a.user_id = v_user and a.at <= now() - interval '15 minutes';
    if (select count(*) from private.join_attempts a
         where a.user_id = v_user and a.at > now() - interval '15 minutes') >= 5 then
      raise exception 'TOO_MANY_ATTEMPTS' using errcode = '54000';
    end if;
    select t.id into v_team from public.teams t
     where t.join_code = upper(btrim(coalesce(p_code, '')));
    if not found then
      insert into private.join_attempts (user_id) values (v_user);
      return jsonb_build_object('id', null, 'error', 'INVALID_CODE');
    end if;
    if private.is_owner(v_team, v_user) then
      return private.team_json(v_team);
    end if;
    v_status := private.member_status(v_team, v_user);
    if v_status = 'blocked' then
      raise exception 'BLOCKED' using errcode = '42501';
    end if;
    if v_status = '' then
      insert into public.team_members (team_id, user_id, role, status)
      values (v_team, v_user, 'athlete', 'follower');
    end if;
    return private.team_json(v_team);
  end
  $$;

create or replace function public.get_shared_data(p_team uuid)
  returns table (data jsonb, updated_at text)
  language plpgsql stable security definer set search_path = ''
  as $$
  declare
    v_user uuid := private.require_user(true);
  begin
    if private.member_status(p_team, v_user) = 'blocked' then
      raise exception 'BLOCKED' using errcode = '42501';
    end if;
    if not (private.can_see_team(p_team, v_user) or private.is_admin(v_user)) then
      raise exception 'NOT_ALLOWED' using errcode = '42501';
    end if;
    return query
      select case when private.is_admin(v_user) and not private.can_see_team(p_team, v_user) then d.data
                  else private.strip_shared(d.data, p_team, v_user) end,
             s.updated_at
        from public.team_shared_data s join private.team_documents d on d.team_id = s.team_id
       where s.team_id = p_team;
  end
  $$;

create or replace function public.my_permissions(p_team uuid) returns json
  language plpgsql stable security definer set search_path = ''
  as $$
  declare
    v_user uuid := private.require_user(true);
  begin
    if not private.can_see_team(p_team, v_user) then
      raise exception 'NOT_ALLOWED' using errcode = '42501';
    end if;
    return private.effective_perms(p_team, v_user);
  end
  $$;

create or replace function public.team_anon_members(p_team uuid) returns setof uuid
  language plpgsql stable security definer set search_path = ''
  as $$
  declare
    v_user uuid := private.require_user(true);
  begin
    if not (private.is_owner(p_team, v_user) or private.member_status(p_team, v_user) = 'active'
            or private.is_admin(v_user)) then
      raise exception 'NOT_ALLOWED' using errcode = '42501';
    end if;
    return query
      select m.user_id from public.team_members m join auth.users u on u.id = m.user_id
       where m.team_id = p_team and u.is_anonymous
       order by m.joined_at, m.user_id;
  end
  $$;

create or replace function public.regenerate_join_code(p_team uuid) returns text
  language plpgsql volatile security definer set search_path = ''
  as $$
  declare
    v_code text;
  begin
    perform private.require_owner(p_team);
    loop
      begin
        v_code := private.new_join_code();
        update public.teams set join_code = v_code where id = p_team;
        return v_code;
      exception when unique_violation then
        null;
      end;
    end loop;
  end
  $$;

create or replace function public.accept_roster_invite(p_team uuid) returns void
  language plpgsql volatile security definer set search_path = ''
  as $$
  declare
    v_user uuid := private.require_user(false);
  begin
    update public.team_members set status = 'active'
     where team_id = p_team and user_id = v_user and status = 'requested';
    if not found then
      raise exception 'NOT_FOUND: no invitation' using errcode = 'P0002';
    end if;
  end
  $$;

-- Declining keeps the user as a follower, without the roster link the invitation offered.
create or replace function public.decline_roster_invite(p_team uuid) returns void
  language plpgsql volatile security definer set search_path = ''
  as $$
  declare
    v_user uuid := private.require_user(true);
  begin
    update public.team_members set status = 'follower', role = 'athlete', player_id = null
     where team_id = p_team and user_id = v_user and status = 'requested';
    if not found then
      raise exception 'NOT_FOUND: no invitation' using errcode = 'P0002';
    end if;
  end
  $$;

create or replace function public.suggest_member_player(p_team uuid, p_player text) returns void
  language plpgsql volatile security definer set search_path = ''
  as $$
  declare
    v_user uuid := private.require_user(false);
  begin
    if length(coalesce(p_player, '')) > 200 then
      raise exception 'INVALID_ARGUMENT' using errcode = '22023';
    end if;
    update public.team_members set suggested_player_id = nullif(p_player, '')
     where team_id = p_team and user_id = v_user and status in ('active', 'follower', 'requested');
    if not found then
      raise exception 'NOT_ALLOWED' using errcode = '42501';
    end if;
  end
  $$;

-- Linking a follower to a roster component invites him onto the roster; he becomes active when he
-- accepts. An active member's link changes directly.
create or replace function private.link(p_team uuid, p_user uuid, p_component text) returns void
  language plpgsql volatile security definer set search_path = ''
  as $$
  begin
    perform private.require_manager(p_team, p_user);
    if length(coalesce(p_component, '')) > 200 then
      raise exception 'INVALID_ARGUMENT' using errcode = '22023';
    end if;
    if private.member_status(p_team, p_user) = 'blocked' then
      raise exception 'BLOCKED' using errcode = '42501';
    end if;
    if private.is_anonymous(p_user) and p_component is not null then
      raise exception 'NOT_ALLOWED: guests cannot join the roster' using errcode = '42501';
    end if;
    update public.team_members
       set player_id = nullif(p_component, ''),
           status = case when status = 'follower' and nullif(p_component, '') is not null then 'requested'
                         else status end
     where team_id = p_team and user_id = p_user;
  end
  $$;

create or replace function public.set_member_player(p_team uuid, p_user uuid, p_player text) returns void
  language sql volatile security definer set search_path = ''
  as $$ select private.link(p_team, p_user, p_player) $$;

create or replace function public.link_member(p_team uuid, p_user uuid, p_component text) returns void
  language sql volatile security definer set search_path = ''
  as $$ select private.link(p_team, p_user, p_component) $$;

create or replace function public.set_member_role(p_team uuid, p_user uuid, p_role text) returns void
  language plpgsql volatile security definer set search_path = ''
  as $$
  begin
    perform private.require_owner(p_team);
    perform private.require_manager(p_team, p_user);
    if p_role is null or p_role not in ('coach', 'athlete') then
      raise exception 'INVALID_ROLE' using errcode = '22023';
    end if;
    if p_role = 'coach' and (private.member_status(p_team, p_user) <> 'active' or private.is_anonymous(p_user)) then
      raise exception 'NOT_ALLOWED: only active members can coach' using errcode = '42501';
    end if;
    update public.team_members set role = p_role where team_id = p_team and user_id = p_user;
  end
  $$;

create or replace function public.set_member_permissions(p_team uuid, p_user uuid, p_perms jsonb) returns void
  language plpgsql volatile security definer set search_path = ''
  as $$
  begin
    perform private.require_manager(p_team, p_user);
    update public.team_members set permissions = private.clean_perms(p_perms)
     where team_id = p_team and user_id = p_user;
  end
  $$;

create or replace function public.set_group_permissions(p_team uuid, p_group text, p_perms jsonb) returns void
  language plpgsql volatile security definer set search_path = ''
  as $$
  begin
    perform private.require_owner(p_team);
    if p_group is null or p_group not in ('athlete', 'follower') then
      raise exception 'INVALID_GROUP' using errcode = '22023';
    end if;
    update public.teams
       set group_permissions = group_permissions || jsonb_build_object(p_group, private.clean_perms(p_perms))
     where id = p_team;
  end
  $$;

-- Unblocking lets the user back in as a follower.
create or replace function public.block_member(p_team uuid, p_user uuid, p_blocked boolean) returns void
  language plpgsql volatile security definer set search_path = ''
  as $$
  begin
    perform private.require_manager(p_team, p_user);
    if p_blocked then
      update public.team_members set status = 'blocked', role = 'athlete', player_id = null
       where team_id = p_team and user_id = p_user;
    else
      update public.team_members set status = 'follower'
       where team_id = p_team and user_id = p_user and status = 'blocked';
    end if;
  end
  $$;

create or replace function public.demote_to_follower(p_team uuid, p_user uuid) returns void
  language plpgsql volatile security definer set search_path = ''
  as $$
  begin
    perform private.require_manager(p_team, p_user);
    if private.member_status(p_team, p_user) = 'blocked' then
      raise exception 'BLOCKED' using errcode = '42501';
    end if;
    update public.team_members set status = 'follower', role = 'athlete', player_id = null
     where team_id = p_team and user_id = p_user;
  end
  $$;

-- The join code goes to the owner and the active members only. Every member reads the team's row,
-- followers and guests included, so the code leaves that row for a private table: the row's
-- join_code column stays, always empty, and the code is answered by share_team and
-- regenerate_join_code to the owner and by team_join_code to the owner and active members.
-- Wrong codes are limited per caller and, because anonymous accounts cost nothing, also for all
-- anonymous callers together: a wrong code names no team, so the shared limit is what keeps a
-- crowd of fresh guests from multiplying the guesses.

create table if not exists private.team_codes (
  team_id uuid primary key references public.teams (id) on delete cascade,
  code text not null unique
);
revoke all on private.team_codes from public, anon, authenticated;

alter table private.join_attempts add column if not exists anonymous boolean not null default false;
create index if not exists join_attempts_at on private.join_attempts (at);

-- Code changes are logged by regenerate_join_code now; the row's column no longer changes.
create or replace function private.log_team_change() returns trigger
  language plpgsql security definer set search_path = ''
  as $$
  begin
    if tg_op = 'INSERT' then
      perform private.log('team_shared', new.name, jsonb_build_object('team_id', new.id));
    elsif tg_op = 'DELETE' then
      perform private.log('team_deleted', old.name, jsonb_build_object('team_id', old.id));
    elsif new.group_permissions is distinct from old.group_permissions then
      perform private.log('group_permissions_changed', new.name,
                          jsonb_build_object('team_id', new.id, 'group_permissions', new.group_permissions));
    end if;
    return null;
  end
  $$;

insert into private.team_codes (team_id, code)
select t.id, t.join_code from public.teams t where t.join_code is not null
on conflict (team_id) do nothing;
alter table public.teams alter column join_code drop not null;
alter table public.teams drop constraint if exists teams_join_code_key;
update public.teams set join_code = null where join_code is not null;

create or replace function private.team_json(p_team uuid) returns jsonb
  language sql stable security definer set search_path = ''
  as $$
    select jsonb_build_object('id', t.id, 'owner_id', t.owner_id, 'name', t.name,
                              'join_code', case when private.is_active_member(t.id, auth.uid()) then c.code end,
                              'local_ref', t.local_ref, 'group_permissions', t.group_permissions)
      from public.teams t left join private.team_codes c on c.team_id = t.id
     where t.id = p_team
  $$;

-- Draws a new code for the team until it is one no other team has.
create or replace function private.assign_code(p_team uuid) returns text
  language plpgsql volatile security definer set search_path = ''
  as $$
  declare
    v_code text;
  begin
    loop
      begin
        v_code := private.new_join_code();
        insert into private.team_codes (team_id, code) values (p_team, v_code)
        on conflict (team_id) do update set code = excluded.code;
        return v_code;
      exception when unique_violation then
        null;
      end;
    end loop;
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
    begin
      insert into public.teams (owner_id, name, local_ref)
      values (v_user, coalesce(p_name, ''), p_local_ref)
      returning id into v_team;
    exception when unique_violation then
      -- The same team was shared at the same time.
      select t.id into v_team from public.teams t where t.owner_id = v_user and t.local_ref = p_local_ref;
      return private.team_json(v_team);
    end;
    perform private.assign_code(v_team);
    insert into public.team_members (team_id, user_id, role, status)
    values (v_team, v_user, 'coach', 'active')
    on conflict (team_id, user_id) do nothing;
    return private.team_json(v_team);
  end
  $$;

-- A wrong code answers a team without id (so the attempt is recorded, not rolled back); the
-- caller reads it as an invalid code. A follower learns no code from the answer.
create or replace function public.follow_team_by_code(p_code text) returns jsonb
  language plpgsql volatile security definer set search_path = ''
  as $$
  declare
    v_user uuid := private.require_user(true);
    v_anonymous boolean := private.is_anonymous(v_user);
    v_team uuid;
    v_status text;
  begin
    delete from private.join_attempts a where a.at <= now() - interval '15 minutes';
    if (select count(*) from private.join_attempts a where a.user_id = v_user) >= 5
       or (v_anonymous and (select count(*) from private.join_attempts a where a.anonymous) >= 50) then
      raise exception 'TOO_MANY_ATTEMPTS' using errcode = '54000';
    end if;
    select c.team_id into v_team from private.team_codes c
     where c.code = upper(btrim(left(coalesce(p_code, ''), 64)));
    if not found then
      insert into private.join_attempts (user_id, anonymous) values (v_user, v_anonymous);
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

create or replace function public.regenerate_join_code(p_team uuid) returns text
  language plpgsql volatile security definer set search_path = ''
  as $$
  declare
    v_code text;
  begin
    perform private.require_owner(p_team);
    v_code := private.assign_code(p_team);
    perform private.log('join_code_changed', (select t.name from public.teams t where t.id = p_team),
                        jsonb_build_object('team_id', p_team));
    return v_code;
  end
  $$;

create or replace function public.team_join_code(p_team uuid) returns text
  language plpgsql stable security definer set search_path = ''
  as $$
  declare
    v_user uuid := private.require_user(true);
  begin
    if not private.is_active_member(p_team, v_user) then
      raise exception 'NOT_ALLOWED' using errcode = '42501';
    end if;
    return (select c.code from private.team_codes c where c.team_id = p_team);
  end
  $$;

revoke all on function private.log_team_change(), private.team_json(uuid),
  private.assign_code(uuid) from public, anon, authenticated;
revoke all on function public.team_join_code(uuid) from public, anon, authenticated;
grant execute on function public.team_join_code(uuid) to authenticated;

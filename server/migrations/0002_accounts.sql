-- Per-account tables: profile, whole-data backup, device session, presence, trash, administrators,
-- and the activity log.

create table if not exists public.profiles (
  id uuid primary key references auth.users (id) on delete cascade,
  role text check (role in ('coach', 'athlete', 'guest', 'admin')),
  first_name text,
  last_name text,
  birth_date date,
  phone text,
  team_name text,
  jersey_number integer,
  court_role text,
  avatar_url text,
  height_cm integer,
  city text,
  public_extra_info boolean not null default false,
  staff_role text,
  club text,
  dominant_hand text,
  previous_teams text,
  guest_relation text,
  guest_team text,
  updated_at timestamptz not null default now()
);

-- Administrators are listed here and nowhere else; no client role may read or write this table.
create table if not exists public.admins (
  user_id uuid primary key references auth.users (id) on delete cascade,
  added_at timestamptz not null default now()
);

create table if not exists public.user_backups (
  user_id uuid primary key references auth.users (id) on delete cascade,
  data jsonb not null check (jsonb_typeof(data) in ('object', 'array')),
  snapshot_version integer not null default 1,
  device_id text,
  -- Kept as the client wrote it: clients compare the text they read with the text they wrote.
  updated_at text not null check (updated_at ~ '^\d{4}-\d{2}-\d{2}[T ]\d{2}:\d{2}')
);

create table if not exists public.active_sessions (
  user_id uuid primary key references auth.users (id) on delete cascade,
  device_id text not null,
  device_label text,
  updated_at timestamptz not null default now()
);

create table if not exists public.user_presence (
  user_id uuid primary key references auth.users (id) on delete cascade,
  platform text not null,
  version text,
  seen_at timestamptz not null default now()
);

create table if not exists public.trash_items (
  user_id uuid not null references auth.users (id) on delete cascade,
  local_id text not null,
  kind text not null,
  title text,
  item_date text,
  matches integer not null default 0,
  events integer not null default 0,
  sheets integer not null default 0,
  deleted_at timestamptz not null,
  expires_at timestamptz not null,
  payload jsonb not null default '{}'::jsonb,
  -- Set when the item left the trash (restored or purged on the device); the row stays as a safety
  -- copy for 90 days but is no longer listed.
  left_at timestamptz,
  leave_reason text,
  primary key (user_id, local_id)
);

create table if not exists public.activity_log (
  id bigint generated always as identity primary key,
  at timestamptz not null default now(),
  action text not null,
  actor_id uuid,
  actor_email text,
  team_name text,
  details jsonb not null default '{}'::jsonb
);
create index if not exists activity_log_at on public.activity_log (at desc);

-- Team names of every backup, so that an administrator can list other users' teams without
-- reading whole backups (which carry contacts and certificates).
create table if not exists private.backup_teams (
  user_id uuid not null references auth.users (id) on delete cascade,
  team_id text not null,
  team_name text,
  label text,
  position integer not null,
  primary key (user_id, team_id)
);

-- ---------------------------------------------------------------------------------------------
-- Helpers

create or replace function private.is_admin(p_user uuid) returns boolean
  language sql stable security definer set search_path = ''
  as $$ select p_user is not null and exists (select 1 from public.admins a where a.user_id = p_user) $$;

create or replace function private.is_anonymous(p_user uuid) returns boolean
  language sql stable security definer set search_path = ''
  as $$
    select coalesce((select u.is_anonymous from auth.users u where u.id = p_user), true)
  $$;

create or replace function private.caller_email() returns text
  language sql stable security definer set search_path = ''
  as $$ select u.email from auth.users u where u.id = auth.uid() $$;

create or replace function private.log(p_action text, p_team_name text, p_details jsonb)
  returns void
  language sql volatile security definer set search_path = ''
  as $$
    insert into public.activity_log (action, actor_id, actor_email, team_name, details)
    values (p_action, auth.uid(), private.caller_email(), p_team_name, coalesce(p_details, '{}'::jsonb))
  $$;

create or replace function private.mirror_backup(p_user uuid) returns void
  language plpgsql volatile security definer set search_path = ''
  as $$
  declare
    v_data jsonb;
  begin
    delete from private.backup_teams where user_id = p_user;
    select b.data into v_data from public.user_backups b where b.user_id = p_user;
    if v_data is null or jsonb_typeof(v_data) <> 'object' or jsonb_typeof(v_data -> 'teams') <> 'array' then
      return;
    end if;
    insert into private.backup_teams (user_id, team_id, team_name, label, position)
    select p_user, t.value ->> 'id', t.value ->> 'teamName', t.value ->> 'label', t.ordinality::integer
      from jsonb_array_elements(v_data -> 'teams') with ordinality t
     where jsonb_typeof(t.value) = 'object'
       and jsonb_typeof(t.value -> 'id') = 'string'
       and t.value ->> 'id' <> ''
    on conflict (user_id, team_id) do nothing;
  end
  $$;

-- A new account gets its profile row from the sign-up metadata. The role is taken only when it is
-- one a user may choose; "admin" is never taken from metadata.
create or replace function private.on_auth_user_created() returns trigger
  language plpgsql security definer set search_path = ''
  as $$
  declare
    v_role text := new.raw_user_meta_data ->> 'role';
  begin
    if v_role is null or v_role not in ('coach', 'athlete', 'guest') then
      v_role := null;
    end if;
    insert into public.profiles (id, role, first_name, last_name)
    values (new.id, v_role, new.raw_user_meta_data ->> 'first_name', new.raw_user_meta_data ->> 'last_name')
    on conflict (id) do nothing;
    return new;
  end
  $$;

drop trigger if exists on_auth_user_created on auth.users;
create trigger on_auth_user_created after insert on auth.users
  for each row execute function private.on_auth_user_created();

-- Profile role "admin" only for listed administrators, whoever writes it.
create or replace function private.guard_profile_role() returns trigger
  language plpgsql security definer set search_path = ''
  as $$
  begin
    if new.role = 'admin' and not private.is_admin(new.id) then
      raise exception 'NOT_ALLOWED: role admin cannot be set' using errcode = '42501';
    end if;
    if tg_op = 'UPDATE' and old.role = 'admin' and new.role is distinct from 'admin'
       and private.is_admin(new.id) then
      new.role := 'admin';
    end if;
    return new;
  end
  $$;

drop trigger if exists guard_profile_role on public.profiles;
create trigger guard_profile_role before insert or update on public.profiles
  for each row execute function private.guard_profile_role();

-- An administrator who leaves the list is no longer shown as one.
create or replace function private.on_admin_removed() returns trigger
  language plpgsql security definer set search_path = ''
  as $$
  begin
    update public.profiles set role = null where id = old.user_id and role = 'admin';
    return null;
  end
  $$;

drop trigger if exists on_admin_removed on public.admins;
create trigger on_admin_removed after delete on public.admins
  for each row execute function private.on_admin_removed();

create or replace function private.on_backup_written() returns trigger
  language plpgsql security definer set search_path = ''
  as $$
  begin
    perform private.mirror_backup(new.user_id);
    return new;
  end
  $$;

drop trigger if exists on_backup_written on public.user_backups;
create trigger on_backup_written after insert or update of data on public.user_backups
  for each row execute function private.on_backup_written();

-- ---------------------------------------------------------------------------------------------
-- Privileges and row rules. The hosted service grants everything on new tables by default, so
-- each table starts from nothing and gets exactly what the client needs.

revoke all on public.profiles, public.admins, public.user_backups, public.active_sessions,
  public.user_presence, public.trash_items, public.activity_log from anon, authenticated;
revoke all on all tables in schema private from public, anon, authenticated;

alter table public.profiles enable row level security;
alter table public.admins enable row level security;
alter table public.user_backups enable row level security;
alter table public.active_sessions enable row level security;
alter table public.user_presence enable row level security;
alter table public.trash_items enable row level security;
alter table public.activity_log enable row level security;

grant select, insert, update on public.profiles to authenticated;
grant select, insert, update on public.user_backups to authenticated;
grant select, insert, update on public.active_sessions to authenticated;
grant select on public.user_presence to authenticated;
grant select on public.trash_items to authenticated;
grant select on public.activity_log to authenticated;

grant execute on function private.is_admin(uuid), private.is_anonymous(uuid) to anon, authenticated;

drop policy if exists profiles_own on public.profiles;
create policy profiles_own on public.profiles for all to authenticated
  using (id = auth.uid()) with check (id = auth.uid());
drop policy if exists profiles_admin_read on public.profiles;
create policy profiles_admin_read on public.profiles for select to authenticated
  using (private.is_admin(auth.uid()));

drop policy if exists backups_own on public.user_backups;
create policy backups_own on public.user_backups for all to authenticated
  using (user_id = auth.uid()) with check (user_id = auth.uid());
drop policy if exists backups_admin_read on public.user_backups;
create policy backups_admin_read on public.user_backups for select to authenticated
  using (private.is_admin(auth.uid()));

drop policy if exists sessions_own on public.active_sessions;
create policy sessions_own on public.active_sessions for all to authenticated
  using (user_id = auth.uid()) with check (user_id = auth.uid());

drop policy if exists presence_own on public.user_presence;
create policy presence_own on public.user_presence for select to authenticated
  using (user_id = auth.uid() or private.is_admin(auth.uid()));

drop policy if exists trash_own_listed on public.trash_items;
create policy trash_own_listed on public.trash_items for select to authenticated
  using (user_id = auth.uid() and left_at is null);

drop policy if exists activity_admin_read on public.activity_log;
create policy activity_admin_read on public.activity_log for select to authenticated
  using (private.is_admin(auth.uid()));

-- ---------------------------------------------------------------------------------------------
-- Procedures

create or replace function public.is_admin() returns boolean
  language sql stable security definer set search_path = ''
  as $$ select private.is_admin(auth.uid()) $$;

create or replace function public.touch_presence(p_platform text, p_version text) returns void
  language plpgsql volatile security definer set search_path = ''
  as $$
  begin
    if auth.uid() is null then
      raise exception 'NOT_ALLOWED' using errcode = '42501';
    end if;
    if p_platform is null or length(p_platform) = 0 or length(p_platform) > 32
       or length(coalesce(p_version, '')) > 32 then
      raise exception 'INVALID_ARGUMENT' using errcode = '22023';
    end if;
    insert into public.user_presence (user_id, platform, version, seen_at)
    values (auth.uid(), p_platform, p_version, now())
    on conflict (user_id) do update
      set platform = excluded.platform, version = excluded.version, seen_at = excluded.seen_at;
  end
  $$;

-- The structured copy of the caller's backup: the team index administrators list from.
create or replace function public.mirror_sync_me() returns void
  language plpgsql volatile security definer set search_path = ''
  as $$
  begin
    if auth.uid() is null then
      raise exception 'NOT_ALLOWED' using errcode = '42501';
    end if;
    perform private.mirror_backup(auth.uid());
  end
  $$;

create or replace function private.ms_to_time(p_value jsonb) returns timestamptz
  language plpgsql immutable set search_path = ''
  as $$
  begin
    if p_value is null or jsonb_typeof(p_value) <> 'number' then
      raise exception 'INVALID_ITEM: time in milliseconds expected' using errcode = '22023';
    end if;
    return to_timestamp((p_value::text)::numeric / 1000.0);
  end
  $$;

-- Safety copies are kept for 90 days after an item left the trash; expired items go too.
create or replace function private.purge_trash(p_user uuid) returns void
  language sql volatile security definer set search_path = ''
  as $$
    delete from public.trash_items t
     where t.user_id = p_user
       and ((t.left_at is not null and t.left_at < now() - interval '90 days')
            or (t.left_at is null and t.expires_at < now() - interval '90 days'))
  $$;

create or replace function public.trash_push(p_item jsonb) returns void
  language plpgsql volatile security definer set search_path = ''
  as $$
  declare
    v_user uuid := auth.uid();
  begin
    if v_user is null or private.is_anonymous(v_user) then
      raise exception 'NOT_ALLOWED' using errcode = '42501';
    end if;
    if jsonb_typeof(p_item) <> 'object' or jsonb_typeof(p_item -> 'local_id') <> 'string'
       or jsonb_typeof(p_item -> 'kind') <> 'string'
       or (p_item ? 'payload' and jsonb_typeof(p_item -> 'payload') <> 'object') then
      raise exception 'INVALID_ITEM' using errcode = '22023';
    end if;
    perform private.purge_trash(v_user);
    insert into public.trash_items (user_id, local_id, kind, title, item_date, matches, events, sheets,
                                    deleted_at, expires_at, payload, left_at, leave_reason)
    values (v_user, p_item ->> 'local_id', p_item ->> 'kind', p_item ->> 'title', p_item ->> 'item_date',
            coalesce((p_item ->> 'matches')::integer, 0), coalesce((p_item ->> 'events')::integer, 0),
            coalesce((p_item ->> 'sheets')::integer, 0),
            private.ms_to_time(p_item -> 'deleted_at'), private.ms_to_time(p_item -> 'expires_at'),
            coalesce(p_item -> 'payload', '{}'::jsonb), null, null)
    on conflict (user_id, local_id) do update
      set kind = excluded.kind, title = excluded.title, item_date = excluded.item_date,
          matches = excluded.matches, events = excluded.events, sheets = excluded.sheets,
          deleted_at = excluded.deleted_at, expires_at = excluded.expires_at,
          payload = excluded.payload, left_at = null, leave_reason = null;
  end
  $$;

create or replace function public.trash_touch(p_local_id text, p_expires_at bigint) returns void
  language plpgsql volatile security definer set search_path = ''
  as $$
  begin
    if auth.uid() is null then
      raise exception 'NOT_ALLOWED' using errcode = '42501';
    end if;
    update public.trash_items
       set expires_at = to_timestamp(p_expires_at / 1000.0)
     where user_id = auth.uid() and local_id = p_local_id and left_at is null;
    if not found then
      raise exception 'NOT_FOUND' using errcode = 'P0002';
    end if;
  end
  $$;

-- An item leaves the trash (restored or purged on a device). The row stays hidden as a safety copy;
-- an item the server never had is recorded from the given fields so the other devices drop it too.
create or replace function public.trash_leave(p_item jsonb) returns void
  language plpgsql volatile security definer set search_path = ''
  as $$
  declare
    v_user uuid := auth.uid();
    v_reason text;
  begin
    if v_user is null then
      raise exception 'NOT_ALLOWED' using errcode = '42501';
    end if;
    if jsonb_typeof(p_item) <> 'object' or jsonb_typeof(p_item -> 'local_id') <> 'string' then
      raise exception 'INVALID_ITEM' using errcode = '22023';
    end if;
    v_reason := left(coalesce(p_item ->> 'reason', ''), 64);
    update public.trash_items
       set left_at = now(), leave_reason = v_reason,
           payload = case when jsonb_typeof(p_item -> 'payload') = 'object' then p_item -> 'payload'
                          else payload end
     where user_id = v_user and local_id = p_item ->> 'local_id';
    if not found and jsonb_typeof(p_item -> 'kind') = 'string' then
      insert into public.trash_items (user_id, local_id, kind, title, item_date, deleted_at, expires_at,
                                      payload, left_at, leave_reason)
      values (v_user, p_item ->> 'local_id', p_item ->> 'kind', p_item ->> 'title', p_item ->> 'item_date',
              case when jsonb_typeof(p_item -> 'deleted_at') = 'number'
                   then private.ms_to_time(p_item -> 'deleted_at') else now() end,
              case when jsonb_typeof(p_item -> 'expires_at') = 'number'
                   then private.ms_to_time(p_item -> 'expires_at') else now() end,
              case when jsonb_typeof(p_item -> 'payload') = 'object' then p_item -> 'payload'
                   else '{}'::jsonb end,
              now(), v_reason);
    end if;
    perform private.purge_trash(v_user);
  end
  $$;

create or replace function public.delete_own_account() returns void
  language plpgsql volatile security definer set search_path = ''
  as $$
  declare
    v_user uuid := auth.uid();
  begin
    if v_user is null then
      raise exception 'NOT_ALLOWED' using errcode = '42501';
    end if;
    perform private.log('account_deleted', null, jsonb_build_object('user_id', v_user));
    -- Everything of the account hangs off auth.users and goes with it.
    delete from auth.users where id = v_user;
  end
  $$;

-- The owner's backup changed by an administrator, only when it is still the version the
-- administrator read; otherwise the owner's newer upload would be lost.
create or replace function public.admin_update_backup(p_user uuid, p_data jsonb, p_updated_at text,
                                                      p_expected_updated_at text)
  returns text
  language plpgsql volatile security definer set search_path = ''
  as $$
  begin
    if not private.is_admin(auth.uid()) then
      raise exception 'NOT_ALLOWED' using errcode = '42501';
    end if;
    if p_data is null or jsonb_typeof(p_data) not in ('object', 'array') or p_updated_at is null then
      raise exception 'INVALID_ARGUMENT' using errcode = '22023';
    end if;
    update public.user_backups
       set data = p_data, updated_at = p_updated_at
     where user_id = p_user and updated_at = p_expected_updated_at;
    if not found then
      if exists (select 1 from public.user_backups where user_id = p_user) then
        raise exception 'CONFLICT: the backup changed since it was read' using errcode = '40001';
      end if;
      raise exception 'NO_SNAPSHOT' using errcode = 'P0002';
    end if;
    perform private.log('admin_backup_update', null, jsonb_build_object('owner_id', p_user));
    return p_updated_at;
  end
  $$;

-- Team names of other users' backups for the administrator's list, without the backups themselves.
create or replace function public.admin_backup_teams()
  returns table (user_id uuid, team_id text, team_name text, label text)
  language plpgsql stable security definer set search_path = ''
  as $$
  begin
    if not private.is_admin(auth.uid()) then
      raise exception 'NOT_ALLOWED' using errcode = '42501';
    end if;
    return query
      select b.user_id, b.team_id, b.team_name, b.label
        from private.backup_teams b
       order by b.user_id, b.position;
  end
  $$;

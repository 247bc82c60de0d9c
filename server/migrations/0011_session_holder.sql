-- An account is used on one device at a time: the device that last wrote its row of
-- active_sessions holds it. That write records the sign-in session it came from (the token's
-- session_id claim), and a device whose sign-in session no longer holds the account cannot publish
-- the shared team, write the backup or decide proposals: a late write of a device that was taken
-- over would otherwise put older data back for everybody.
-- Requests whose token carries no session id (service work, older tokens) are not held back, and
-- neither is anybody while the holder's session is unknown.

create table if not exists private.session_holders (
  user_id uuid primary key references auth.users (id) on delete cascade,
  auth_session text not null,
  device_id text not null,
  claimed_at timestamptz not null default now()
);
revoke all on private.session_holders from public, anon, authenticated;

create or replace function private.caller_session() returns text
  language sql stable set search_path = ''
  as $$ select nullif(auth.jwt() ->> 'session_id', '') $$;

create or replace function private.on_session_claimed() returns trigger
  language plpgsql security definer set search_path = ''
  as $$
  declare
    v_session text := private.caller_session();
  begin
    if tg_op = 'DELETE' or v_session is null then
      delete from private.session_holders
       where user_id = case when tg_op = 'DELETE' then old.user_id else new.user_id end;
    else
      insert into private.session_holders (user_id, auth_session, device_id, claimed_at)
      values (new.user_id, v_session, new.device_id, now())
      on conflict (user_id) do update
        set auth_session = excluded.auth_session, device_id = excluded.device_id, claimed_at = excluded.claimed_at;
    end if;
    return null;
  end
  $$;

drop trigger if exists on_session_claimed on public.active_sessions;
create trigger on_session_claimed after insert or update or delete on public.active_sessions
  for each row execute function private.on_session_claimed();

-- Refuses the caller's write when another sign-in session of his account holds it.
create or replace function private.require_account_holder() returns void
  language plpgsql stable security definer set search_path = ''
  as $$
  declare
    v_user uuid := auth.uid();
    v_session text := private.caller_session();
  begin
    if v_user is null or v_session is null then
      return;
    end if;
    if exists (select 1 from private.session_holders h where h.user_id = v_user and h.auth_session <> v_session) then
      raise exception 'SESSION_TAKEN_OVER: another device holds this account' using errcode = '42501';
    end if;
  end
  $$;

create or replace function private.guard_account_holder() returns trigger
  language plpgsql security definer set search_path = ''
  as $$
  begin
    -- Proposals: only a decision the caller makes (accept, reject, withdraw) is held back, not the
    -- expiry any member may ask for.
    if tg_table_name = 'team_proposals' then
      if new.status is not distinct from old.status or new.decided_by is distinct from auth.uid() then
        return new;
      end if;
    end if;
    perform private.require_account_holder();
    return new;
  end
  $$;

-- The name sorts before the triggers that move a publication away, so the check comes first.
drop trigger if exists guard_account_holder on public.team_shared_data;
create trigger guard_account_holder before insert or update on public.team_shared_data
  for each row execute function private.guard_account_holder();
drop trigger if exists guard_account_holder on public.user_backups;
create trigger guard_account_holder before insert or update on public.user_backups
  for each row execute function private.guard_account_holder();
drop trigger if exists guard_account_holder on public.team_proposals;
create trigger guard_account_holder before update on public.team_proposals
  for each row execute function private.guard_account_holder();

revoke all on function private.caller_session(), private.on_session_claimed(), private.require_account_holder(),
  private.guard_account_holder() from public, anon, authenticated;

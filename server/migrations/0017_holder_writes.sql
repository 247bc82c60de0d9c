-- A sign-in whose device was taken over writes nothing of the account's team data: deleting the
-- publication or the team, changing memberships, codes, permissions, messages and proposals, the
-- trash. Each of these goes through a row of a table guarded here, so one trigger per table holds
-- every procedure and direct write back, whoever wrote the procedure. The sign-in that holds the
-- account, a token without session id and an account whose holder is unknown pass as before.
-- Claiming the account (writing its session row) stays open to every sign-in, as taking an account
-- back is; nobody deletes that row.

create or replace function private.guard_account_holder() returns trigger
  language plpgsql security definer set search_path = ''
  as $$
  begin
    -- Proposals: only a decision the caller makes (accept, reject, withdraw) is held back, not the
    -- expiry any member may ask for.
    if tg_table_name = 'team_proposals' and tg_op = 'UPDATE' then
      if new.status is not distinct from old.status or new.decided_by is distinct from auth.uid() then
        return new;
      end if;
    end if;
    perform private.require_account_holder();
    if tg_op = 'DELETE' then
      return old;
    end if;
    return new;
  end
  $$;

do $$
declare
  v_guard text[];
begin
  -- The name sorts before the other triggers of each table, so the check comes first.
  foreach v_guard slice 1 in array array[
    ['public.teams', 'insert or update or delete'],
    ['public.team_members', 'insert or update or delete'],
    ['public.team_shared_data', 'insert or update or delete'],
    ['public.team_messages', 'insert or update or delete'],
    ['public.team_proposals', 'insert or update or delete'],
    ['public.trash_items', 'insert or update or delete'],
    ['public.user_backups', 'insert or update'],
    ['private.team_codes', 'insert or update or delete']] loop
    execute format('drop trigger if exists guard_account_holder on %s', v_guard[1]);
    execute format('create trigger guard_account_holder before %s on %s for each row '
                   'execute function private.guard_account_holder()', v_guard[2], v_guard[1]);
  end loop;
end
$$;

revoke all on function private.guard_account_holder() from public, anon, authenticated;

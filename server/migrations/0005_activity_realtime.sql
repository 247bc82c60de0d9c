-- The activity log is written by the database itself, and change events for the realtime channels
-- leave through NOTIFY carrying no more than their subscribers may read.

create or replace function private.log_team_change() returns trigger
  language plpgsql security definer set search_path = ''
  as $$
  begin
    if tg_op = 'INSERT' then
      perform private.log('team_shared', new.name, jsonb_build_object('team_id', new.id));
    elsif tg_op = 'DELETE' then
      perform private.log('team_deleted', old.name, jsonb_build_object('team_id', old.id));
    elsif new.join_code is distinct from old.join_code then
      perform private.log('join_code_changed', new.name, jsonb_build_object('team_id', new.id));
    elsif new.group_permissions is distinct from old.group_permissions then
      perform private.log('group_permissions_changed', new.name,
                          jsonb_build_object('team_id', new.id, 'group_permissions', new.group_permissions));
    end if;
    return null;
  end
  $$;

drop trigger if exists log_team_change on public.teams;
create trigger log_team_change after insert or update or delete on public.teams
  for each row execute function private.log_team_change();

create or replace function private.log_member_change() returns trigger
  language plpgsql security definer set search_path = ''
  as $$
  declare
    v_row public.team_members := case when tg_op = 'DELETE' then old else new end;
    v_team text := (select t.name from public.teams t where t.id = v_row.team_id);
    v_details jsonb := jsonb_build_object('team_id', v_row.team_id, 'user_id', v_row.user_id,
                                          'role', v_row.role, 'status', v_row.status);
  begin
    if tg_op = 'INSERT' then
      perform private.log(case when new.status = 'follower' then 'team_followed' else 'member_added' end,
                          v_team, v_details);
    elsif tg_op = 'DELETE' then
      perform private.log(case when old.user_id = auth.uid() then 'team_left' else 'member_removed' end,
                          v_team, v_details);
    elsif (new.role, new.status, new.player_id, new.permissions)
          is distinct from (old.role, old.status, old.player_id, old.permissions) then
      perform private.log('member_changed', v_team,
                          v_details || jsonb_build_object('old_role', old.role, 'old_status', old.status,
                                                          'player_id', new.player_id, 'permissions', new.permissions));
    end if;
    return null;
  end
  $$;

drop trigger if exists log_member_change on public.team_members;
create trigger log_member_change after insert or update or delete on public.team_members
  for each row execute function private.log_member_change();

create or replace function private.log_proposal_change() returns trigger
  language plpgsql security definer set search_path = ''
  as $$
  begin
    if tg_op = 'INSERT' or new.status is distinct from old.status then
      perform private.log('proposal_' || new.status,
                          (select t.name from public.teams t where t.id = new.team_id),
                          jsonb_build_object('team_id', new.team_id, 'proposal_id', new.id,
                                             'target_key', new.target_key));
    end if;
    return null;
  end
  $$;

drop trigger if exists log_proposal_change on public.team_proposals;
create trigger log_proposal_change after insert or update on public.team_proposals
  for each row execute function private.log_proposal_change();

-- Realtime: one NOTIFY per row change on channel "realtime". The gateway delivers an event to a
-- subscriber only after checking, as that subscriber, that the row is readable; the payload itself
-- never holds a published document.
create or replace function private.notify_change() returns trigger
  language plpgsql security definer set search_path = ''
  as $$
  declare
    v_new jsonb := case when tg_op = 'DELETE' then null else to_jsonb(new) end;
    v_old jsonb := case when tg_op = 'INSERT' then null else to_jsonb(old) end;
    v_keep text[];
    v_payload jsonb;
  begin
    v_keep := case tg_table_name
      when 'team_shared_data' then array['team_id', 'updated_at', 'notify_at']
      when 'active_sessions' then array['user_id', 'device_id', 'device_label', 'updated_at']
      when 'team_messages' then array['id', 'team_id', 'author_id', 'author_name', 'kind', 'body', 'target_key',
                                      'target_label', 'proposal_id', 'created_at']
      when 'team_proposals' then array['id', 'team_id', 'author_id', 'author_name', 'target', 'target_key',
                                       'current_value', 'proposed_value', 'note', 'status', 'created_at',
                                       'decided_at', 'decision_note']
    end;
    if v_new is not null then
      v_new := (select jsonb_object_agg(e.key, e.value) from jsonb_each(v_new) e where e.key = any (v_keep));
    end if;
    if v_old is not null then
      v_old := (select jsonb_object_agg(e.key, e.value) from jsonb_each(v_old) e where e.key = any (v_keep));
    end if;
    v_payload := jsonb_build_object('schema', tg_table_schema, 'table', tg_table_name, 'type', tg_op,
                                    'record', v_new, 'old_record', v_old);
    -- NOTIFY payloads are limited to 8000 bytes: a long row travels as its keys alone and the
    -- subscriber reads it.
    if octet_length(v_payload::text) > 7500 then
      v_payload := jsonb_build_object('schema', tg_table_schema, 'table', tg_table_name, 'type', tg_op,
        'record', (select jsonb_object_agg(e.key, e.value) from jsonb_each(coalesce(v_new, '{}')) e
                    where e.key in ('id', 'team_id', 'user_id', 'updated_at')),
        'old_record', (select jsonb_object_agg(e.key, e.value) from jsonb_each(coalesce(v_old, '{}')) e
                        where e.key in ('id', 'team_id', 'user_id', 'updated_at')),
        'truncated', true);
    end if;
    perform pg_notify('realtime', v_payload::text);
    return null;
  end
  $$;

do $$
declare
  v_table text;
begin
  foreach v_table in array array['team_shared_data', 'active_sessions', 'team_messages', 'team_proposals'] loop
    execute format('drop trigger if exists notify_change on public.%I', v_table);
    execute format('create trigger notify_change after insert or update or delete on public.%I '
                   'for each row execute function private.notify_change()', v_table);
  end loop;
end
$$;

-- ---------------------------------------------------------------------------------------------
-- Function privileges. New functions are executable by everybody by default (and the hosted service
-- grants them to its client roles), so every function starts from nothing.

revoke all on all functions in schema private from public, anon, authenticated;
do $$
declare
  v_function text;
begin
  -- Only this schema's own procedures: a hosted project may hold other functions in public.
  foreach v_function in array array[
    'is_admin()', 'touch_presence(text, text)', 'mirror_sync_me()', 'trash_push(jsonb)',
    'trash_touch(text, bigint)', 'trash_leave(jsonb)', 'delete_own_account()',
    'admin_update_backup(uuid, jsonb, text, text)', 'admin_backup_teams()', 'share_team(text, text)',
    'follow_team_by_code(text)', 'get_shared_data(uuid)', 'my_permissions(uuid)', 'team_anon_members(uuid)',
    'regenerate_join_code(uuid)', 'accept_roster_invite(uuid)', 'decline_roster_invite(uuid)',
    'suggest_member_player(uuid, text)', 'set_member_player(uuid, uuid, text)', 'link_member(uuid, uuid, text)',
    'set_member_role(uuid, uuid, text)', 'set_member_permissions(uuid, uuid, jsonb)',
    'set_group_permissions(uuid, text, jsonb)', 'block_member(uuid, uuid, boolean)',
    'demote_to_follower(uuid, uuid)', 'send_message(uuid, text, text, text)', 'delete_message(uuid)',
    'propose_change(uuid, jsonb, text, jsonb, jsonb, text, text, text)', 'decide_proposal(uuid, text, text)',
    'withdraw_proposal(uuid)', 'expire_proposals(uuid)'] loop
    execute format('revoke all on function public.%s from public, anon, authenticated', v_function);
    execute format('grant execute on function public.%s to authenticated', v_function);
  end loop;
end
$$;

-- Helpers that the row rules call while running as the caller.
grant execute on function
  private.is_admin(uuid), private.is_anonymous(uuid), private.member_status(uuid, uuid),
  private.is_owner(uuid, uuid), private.is_manager(uuid, uuid), private.can_see_team(uuid, uuid),
  private.has_perm(uuid, uuid, text), private.shares_team(uuid, uuid), private.can_read_chat(uuid, uuid)
  to anon, authenticated;

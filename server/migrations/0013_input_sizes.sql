-- Every JSON a caller hands over has a size limit, answered with TOO_LARGE: 64 KiB for the small
-- ones (a proposal's target, permission maps), 64 MiB for whole documents (a trash item carries the
-- deleted match or team, an administrator's correction a whole backup), the limit the application
-- itself reads documents with.

create or replace function private.require_size(p_value jsonb, p_limit bigint, p_name text) returns void
  language plpgsql immutable set search_path = ''
  as $$
  begin
    if p_value is not null and octet_length(p_value::text) > p_limit then
      raise exception 'TOO_LARGE: % is larger than % bytes', p_name, p_limit using errcode = '54000';
    end if;
  end
  $$;

create or replace function private.limit_row_sizes() returns trigger
  language plpgsql security definer set search_path = ''
  as $$
  begin
    if tg_table_name = 'team_proposals' then
      perform private.require_size(new.target, 65536, 'the target');
      perform private.require_size(new.current_value, 65536, 'the current value');
      perform private.require_size(new.proposed_value, 65536, 'the proposed value');
    elsif tg_table_name = 'trash_items' then
      perform private.require_size(new.payload, 67108864, 'the item');
    end if;
    return new;
  end
  $$;

drop trigger if exists limit_row_sizes on public.team_proposals;
create trigger limit_row_sizes before insert or update of target, current_value, proposed_value on public.team_proposals
  for each row execute function private.limit_row_sizes();
drop trigger if exists limit_row_sizes on public.trash_items;
create trigger limit_row_sizes before insert or update of payload on public.trash_items
  for each row execute function private.limit_row_sizes();

create or replace function public.set_member_permissions(p_team uuid, p_user uuid, p_perms jsonb) returns void
  language plpgsql volatile security definer set search_path = ''
  as $$
  begin
    perform private.require_manager(p_team, p_user);
    perform private.require_size(p_perms, 65536, 'p_perms');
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
    perform private.require_size(p_perms, 65536, 'p_perms');
    update public.teams
       set group_permissions = group_permissions || jsonb_build_object(p_group, private.clean_perms(p_perms))
     where id = p_team;
  end
  $$;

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
    perform private.require_size(p_data, 67108864, 'p_data');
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

revoke all on function private.require_size(jsonb, bigint, text), private.limit_row_sizes()
  from public, anon, authenticated;

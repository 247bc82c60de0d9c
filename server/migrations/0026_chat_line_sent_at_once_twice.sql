-- A line sent again while its first send is still being written (the server held up, then both
-- requests let through at once) waits for the first and answers with its line, where before the
-- second insert failed on the unique index and the device was told the line was not sent.

create or replace function public.send_message(p_team uuid, p_body text, p_target_key text, p_target_label text,
                                               p_client_id uuid default null)
  returns public.team_messages
  language plpgsql volatile security definer set search_path = ''
  as $$
  declare
    v_user uuid := private.require_user(false);
    v_body text := btrim(coalesce(p_body, ''));
    v_kind text := 'message';
    v_row public.team_messages;
  begin
    if p_target_key is null then
      if not private.has_perm(p_team, v_user, 'chat') then
        if private.is_admin(v_user) and exists (select 1 from public.teams t where t.id = p_team) then
          v_kind := 'admin';
        else
          raise exception 'NOT_ALLOWED' using errcode = '42501';
        end if;
      end if;
    elsif not private.has_perm(p_team, v_user, 'comment') then
      raise exception 'NOT_ALLOWED' using errcode = '42501';
    end if;
    if length(v_body) = 0 or length(v_body) > 2000 or length(coalesce(p_target_key, '')) > 100
       or length(coalesce(p_target_label, '')) > 200 then
      raise exception 'INVALID_BODY' using errcode = '22023';
    end if;
    -- The same line sent again: the one already kept answers, whatever the limits say now. Only
    -- the caller's own line in this team is found, so no id tells anything of anybody else's.
    if p_client_id is not null then
      select * into v_row from public.team_messages m
       where m.team_id = p_team and m.author_id = v_user and m.client_id = p_client_id;
      if found then
        return v_row;
      end if;
    end if;
    if (select count(*) from public.team_messages m
         where m.author_id = v_user and m.team_id = p_team and m.created_at > now() - interval '1 minute') >= 20 then
      raise exception 'RATE_LIMIT' using errcode = '54000';
    end if;
    insert into public.team_messages (team_id, author_id, author_name, kind, body, target_key, target_label, client_id)
    values (p_team, v_user, coalesce(private.display_name(v_user), ''), v_kind, v_body, p_target_key, p_target_label,
            p_client_id)
    on conflict (team_id, author_id, client_id) where client_id is not null do nothing
    returning * into v_row;
    if v_row.id is null then
      -- Another send of this line committed first; this statement sees it.
      select * into v_row from public.team_messages m
       where m.team_id = p_team and m.author_id = v_user and m.client_id = p_client_id;
    end if;
    return v_row;
  end
  $$;

revoke all on function public.send_message(uuid, text, text, text, uuid) from public, anon, authenticated;
grant execute on function public.send_message(uuid, text, text, text, uuid) to authenticated;

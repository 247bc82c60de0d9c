-- A chat line carries the id its author's device made for it. A send whose answer was lost (the
-- server slow or out of reach) may arrive all the same; the device sends it again under the same id,
-- or finds it among the lines it reads back, and the line is kept once. The id names one line of
-- one author in one team: another author's id, or the same id in another team, is another line.
--
-- A sign-in whose device lost the account tries no join code: its guess would count against the
-- shared pool of wrong codes while it could join nothing.

alter table public.team_messages add column if not exists client_id uuid;
create unique index if not exists team_messages_client_id
  on public.team_messages (team_id, author_id, client_id) where client_id is not null;

-- The four-argument form gives way to the one with the client id (a call naming four arguments
-- would otherwise match both).
drop function if exists public.send_message(uuid, text, text, text);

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
    returning * into v_row;
    return v_row;
  end
  $$;

revoke all on function public.send_message(uuid, text, text, text, uuid) from public, anon, authenticated;
grant execute on function public.send_message(uuid, text, text, text, uuid) to authenticated;

create or replace function public.follow_team_by_code(p_code text) returns jsonb
  language plpgsql volatile security definer set search_path = ''
  as $$
  declare
    v_user uuid := private.require_user(true);
    v_anonymous boolean := private.is_anonymous(v_user);
    v_own integer;
    v_team uuid;
    v_status text;
  begin
    -- Before anything is counted: a device that lost the account neither joins nor guesses.
    perform private.require_account_holder();
    delete from private.join_attempts a where a.at <= now() - interval '15 minutes';
    v_own := (select count(*) from private.join_attempts a where a.user_id = v_user);
    if v_own >= 5 or (v_own > 0 and (select count(*) from private.join_attempts) >= 50) then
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

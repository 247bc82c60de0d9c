-- Wrong join codes are limited per caller and in one pool for everybody, guests and accounts alike
-- (fresh accounts of either kind cost little). A full pool no longer stops everybody: it takes away
-- the further tries of the callers who already guessed wrong, while a caller without a wrong code in
-- the window still has his one try, so a right code typed once always joins. Guessing then costs a
-- new account per try beyond the pool, and a crowd of wrong guesses never locks a right code out.
-- A caller's own five wrong codes stop his own tries, right or wrong, until the oldest is 15 minutes
-- old: nobody else can run up that count.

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

-- Adding a follower to the team invites him onto the roster, with a link to a roster component or
-- without one: the invitation is what he accepts, the link can follow later. A follower changes only
-- through link_member; set_member_player keeps changing links alone, and an unlinked follower there
-- stays a follower.

create or replace function public.link_member(p_team uuid, p_user uuid, p_component text) returns void
  language plpgsql volatile security definer set search_path = ''
  as $$
  begin
    perform private.require_manager(p_team, p_user);
    if nullif(p_component, '') is not null or private.member_status(p_team, p_user) <> 'follower' then
      perform private.link(p_team, p_user, p_component);
      return;
    end if;
    if private.is_anonymous(p_user) then
      raise exception 'NOT_ALLOWED: guests cannot join the roster' using errcode = '42501';
    end if;
    update public.team_members set status = 'requested', player_id = null
     where team_id = p_team and user_id = p_user and status = 'follower';
    if not found then
      raise exception 'NOT_FOUND: no such follower' using errcode = 'P0002';
    end if;
  end
  $$;

revoke all on function public.link_member(uuid, uuid, text) from public, anon, authenticated;
grant execute on function public.link_member(uuid, uuid, text) to authenticated;

-- The people who run a team publish its data again at once: the owner from the team on his device,
-- a co-coach (who may hold no copy of the team, or only the copy downloaded from the owner) by
-- announcing the document already published as new. The document stays the one the owner wrote, so
-- an older copy on a co-coach's device never replaces it; the followers' devices refresh and notify
-- on the new times as after any publication.

create or replace function public.republish_shared_data(p_team uuid) returns text
  language plpgsql volatile security definer set search_path = ''
  as $$
  declare
    v_user uuid := private.require_user(false);
    v_now text := to_char(now() at time zone 'utc', 'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"');
  begin
    if not private.is_manager(p_team, v_user) then
      raise exception 'NOT_ALLOWED' using errcode = '42501';
    end if;
    -- The row keeps its document: an update that leaves data as it reads ({}) moves nothing.
    update public.team_shared_data set updated_at = v_now, notify_at = v_now where team_id = p_team;
    if not found then
      raise exception 'NOT_FOUND: nothing published yet' using errcode = 'P0002';
    end if;
    return v_now;
  end
  $$;

revoke all on function public.republish_shared_data(uuid) from public, anon, authenticated;
grant execute on function public.republish_shared_data(uuid) to authenticated;

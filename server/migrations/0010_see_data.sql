-- "See team data" decides whether a follower or guest gets the team's data at all. A new follower
-- sees nothing until the owner allows it: without the permission the published document answers
-- only the team itself (its id and name, no roster, matches, calendar or sheets), and no training
-- sheet is readable. Roster members, co-coaches and the owner always see the data; the other
-- permissions keep deciding what is stripped from it.
-- Followers do not see the video by default either: only roster members do.

create or replace function private.default_perm(p_group text, p_key text) returns boolean
  language sql immutable set search_path = ''
  as $$
    select p_group = 'athlete'
       and p_key in ('see_contacts', 'see_actions', 'see_trajectories', 'see_attendance', 'see_video')
  $$;

-- The owner and the roster (co-coaches and athletes): the team's own people.
create or replace function private.is_active_member(p_team uuid, p_user uuid) returns boolean
  language sql stable security definer set search_path = ''
  as $$
    select private.is_owner(p_team, p_user)
        or exists (select 1 from public.team_members m
                    where m.team_id = p_team and m.user_id = p_user and m.status = 'active')
  $$;

-- The owner and active members see the team's data; a follower or guest only with "see_data".
create or replace function private.sees_team_data(p_team uuid, p_user uuid) returns boolean
  language sql stable security definer set search_path = ''
  as $$
    select private.is_active_member(p_team, p_user)
        or (private.member_status(p_team, p_user) = 'follower' and private.has_perm(p_team, p_user, 'see_data'))
  $$;

-- What a member without the data permission gets of a publication: the shared team alone, empty.
create or replace function private.team_shell(p_doc jsonb, p_team uuid) returns jsonb
  language sql stable security definer set search_path = ''
  as $$
    select jsonb_build_object(
             'version', coalesce(p_doc -> 'version', '7'::jsonb),
             'teams', coalesce((
               select jsonb_agg(jsonb_build_object('id', t.value -> 'id', 'teamName', t.value -> 'teamName',
                                                   'players', '[]'::jsonb, 'staff', '[]'::jsonb)
                                order by t.ordinality)
                 from jsonb_array_elements(private.array_or_empty(p_doc -> 'teams')) with ordinality t
                where jsonb_typeof(t.value) = 'object'
                  and t.value ->> 'id' = (select r.local_ref from public.teams r where r.id = p_team)), '[]'::jsonb),
             'matches', '[]'::jsonb, 'schedule', '[]'::jsonb, 'trainingSheets', '[]'::jsonb)
  $$;

create or replace function public.get_shared_data(p_team uuid)
  returns table (data jsonb, updated_at text)
  language plpgsql stable security definer set search_path = ''
  as $$
  declare
    v_user uuid := private.require_user(true);
    v_admin boolean := private.is_admin(v_user);
    v_member boolean;
  begin
    if private.member_status(p_team, v_user) = 'blocked' then
      raise exception 'BLOCKED' using errcode = '42501';
    end if;
    v_member := private.can_see_team(p_team, v_user);
    if not (v_member or v_admin) then
      raise exception 'NOT_ALLOWED' using errcode = '42501';
    end if;
    return query
      select case when v_admin and not v_member then d.data
                  when not v_admin and not private.sees_team_data(p_team, v_user) then private.team_shell(d.data, p_team)
                  else private.strip_shared(d.data, p_team, v_user) end,
             s.updated_at
        from public.team_shared_data s join private.team_documents d on d.team_id = s.team_id
       where s.team_id = p_team;
  end
  $$;

drop policy if exists sheets_read on public.team_sheets;
create policy sheets_read on public.team_sheets for select to authenticated
  using (private.is_admin(auth.uid())
         or (private.sees_team_data(team_id, auth.uid())
             and (private.has_perm(team_id, auth.uid(), 'see_all_sheets')
                  or (player_id is not null
                      and player_id = (select m.player_id from public.team_members m
                                        where m.team_id = team_sheets.team_id and m.user_id = auth.uid()
                                          and m.status in ('active', 'follower'))))));

revoke all on function private.is_active_member(uuid, uuid), private.sees_team_data(uuid, uuid),
  private.team_shell(jsonb, uuid) from public, anon, authenticated;
grant execute on function private.sees_team_data(uuid, uuid) to authenticated;
revoke all on function private.default_perm(text, text) from public, anon, authenticated;

-- Team chat and change proposals. Clients never write these tables directly: every row comes from
-- a procedure, so authors, kinds and system lines cannot be forged.

create table if not exists public.team_proposals (
  id uuid primary key default gen_random_uuid(),
  team_id uuid not null references public.teams (id) on delete cascade,
  author_id uuid references auth.users (id) on delete set null,
  author_name text not null default '',
  target jsonb not null,
  target_key text not null,
  current_value jsonb,
  proposed_value jsonb,
  note text,
  status text not null default 'pending'
    check (status in ('pending', 'accepted', 'rejected', 'obsolete', 'withdrawn')),
  created_at timestamptz not null default now(),
  decided_at timestamptz,
  decision_note text,
  decided_by uuid references auth.users (id) on delete set null
);
create index if not exists team_proposals_team on public.team_proposals (team_id, created_at desc);

create table if not exists public.team_messages (
  id uuid primary key default gen_random_uuid(),
  team_id uuid not null references public.teams (id) on delete cascade,
  author_id uuid references auth.users (id) on delete set null,
  author_name text not null default '',
  kind text not null default 'message' check (kind in ('message', 'proposal', 'admin', 'system')),
  body text not null default '',
  target_key text,
  target_label text,
  proposal_id uuid references public.team_proposals (id) on delete set null,
  created_at timestamptz not null default now()
);
create index if not exists team_messages_team on public.team_messages (team_id, created_at desc);

revoke all on public.team_messages, public.team_proposals from anon, authenticated;
alter table public.team_messages enable row level security;
alter table public.team_proposals enable row level security;
grant select on public.team_messages, public.team_proposals to authenticated;

-- The chat (with its comments) is read by those who may write in it or comment.
create or replace function private.can_read_chat(p_team uuid, p_user uuid) returns boolean
  language sql stable security definer set search_path = ''
  as $$
    select private.is_admin(p_user)
        or private.has_perm(p_team, p_user, 'chat')
        or private.has_perm(p_team, p_user, 'comment')
  $$;

drop policy if exists messages_read on public.team_messages;
create policy messages_read on public.team_messages for select to authenticated
  using (private.can_read_chat(team_id, auth.uid()));

drop policy if exists proposals_read on public.team_proposals;
create policy proposals_read on public.team_proposals for select to authenticated
  using (private.is_manager(team_id, auth.uid())
         or (author_id = auth.uid() and private.can_see_team(team_id, auth.uid()))
         or private.is_admin(auth.uid()));

create or replace function private.display_name(p_user uuid) returns text
  language sql stable security definer set search_path = ''
  as $$
    select coalesce(btrim(concat_ws(' ', nullif(btrim(p.first_name), ''), nullif(btrim(p.last_name), ''))), '')
      from public.profiles p where p.id = p_user
  $$;

create or replace function public.send_message(p_team uuid, p_body text, p_target_key text, p_target_label text)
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
    if (select count(*) from public.team_messages m
         where m.author_id = v_user and m.team_id = p_team and m.created_at > now() - interval '1 minute') >= 20 then
      raise exception 'RATE_LIMIT' using errcode = '54000';
    end if;
    insert into public.team_messages (team_id, author_id, author_name, kind, body, target_key, target_label)
    values (p_team, v_user, coalesce(private.display_name(v_user), ''), v_kind, v_body, p_target_key, p_target_label)
    returning * into v_row;
    return v_row;
  end
  $$;

create or replace function public.delete_message(p_id uuid) returns void
  language plpgsql volatile security definer set search_path = ''
  as $$
  declare
    v_user uuid := private.require_user(false);
    v_row public.team_messages;
  begin
    select * into v_row from public.team_messages where id = p_id;
    if not found then
      raise exception 'NOT_FOUND' using errcode = 'P0002';
    end if;
    if v_row.kind = 'admin'
       or not (coalesce(v_row.author_id = v_user, false) or private.is_owner(v_row.team_id, v_user)) then
      raise exception 'NOT_ALLOWED' using errcode = '42501';
    end if;
    delete from public.team_messages where id = p_id;
  end
  $$;

create or replace function private.proposal_fields(p_type text) returns text[]
  language sql immutable set search_path = ''
  as $$
    select case p_type
      when 'set_score' then array['ourScore', 'opponentScore']
      when 'match_field' then array['opponentName', 'date', 'videoUrl']
      when 'player_field' then array['firstName', 'lastName', 'number', 'roles', 'height']
      when 'event_field' then array['date', 'startTime', 'endTime', 'title', 'opponent', 'matchGymName',
                                    'gymName', 'notes']
    end
  $$;

-- The target names one value of the shared team itself; its key is computed here, never taken
-- from the caller.
create or replace function public.propose_change(p_team uuid, p_target jsonb, p_target_key text, p_current jsonb,
                                                 p_proposed jsonb, p_note text, p_label text,
                                                 p_base_updated_at text default null)
  returns public.team_proposals
  language plpgsql volatile security definer set search_path = ''
  as $$
  declare
    v_user uuid := private.require_user(false);
    v_type text;
    v_id_key text;
    v_entity text;
    v_set text := '';
    v_field text;
    v_key text;
    v_name text;
    v_row public.team_proposals;
  begin
    if private.is_owner(p_team, v_user) then
      raise exception 'OWNER_EDITS_DIRECTLY' using errcode = '42501';
    end if;
    if not private.has_perm(p_team, v_user, 'propose') then
      raise exception 'NOT_ALLOWED' using errcode = '42501';
    end if;
    if jsonb_typeof(p_target) <> 'object' then
      raise exception 'INVALID_TARGET' using errcode = '22023';
    end if;
    v_type := p_target ->> 'type';
    v_id_key := case v_type when 'set_score' then 'match' when 'match_field' then 'match'
                            when 'player_field' then 'player' when 'event_field' then 'event' end;
    if v_id_key is null or jsonb_typeof(p_target -> 'team') <> 'string'
       or jsonb_typeof(p_target -> v_id_key) <> 'string' or jsonb_typeof(p_target -> 'field') <> 'string' then
      raise exception 'INVALID_TARGET' using errcode = '22023';
    end if;
    if p_target ->> 'team' is distinct from (select t.local_ref from public.teams t where t.id = p_team) then
      raise exception 'INVALID_TARGET: another team' using errcode = '22023';
    end if;
    v_entity := p_target ->> v_id_key;
    v_field := p_target ->> 'field';
    if not (v_field = any (private.proposal_fields(v_type))) then
      raise exception 'INVALID_FIELD' using errcode = '22023';
    end if;
    if v_type = 'set_score' then
      if jsonb_typeof(p_target -> 'set') <> 'number' or (p_target ->> 'set') !~ '^[1-9][0-9]*$' then
        raise exception 'INVALID_TARGET: set number' using errcode = '22023';
      end if;
      v_set := p_target ->> 'set';
    end if;
    if length(coalesce(p_proposed::text, '')) > 2000 or length(coalesce(p_current::text, '')) > 2000 then
      raise exception 'INVALID_VALUE' using errcode = '22023';
    end if;
    -- A video link is opened by other people's players: only a web link (or none) is accepted.
    if v_field = 'videoUrl' and not (p_proposed is null or jsonb_typeof(p_proposed) = 'null'
        or (jsonb_typeof(p_proposed) = 'string'
            and (p_proposed #>> '{}' = '' or p_proposed #>> '{}' ~* '^https?://[^\s/]+'))) then
      raise exception 'INVALID_VALUE' using errcode = '22023';
    end if;
    if length(coalesce(p_note, '')) > 500 then
      raise exception 'INVALID_NOTE' using errcode = '22023';
    end if;
    if length(coalesce(p_label, '')) > 200 then
      raise exception 'INVALID_LABEL' using errcode = '22023';
    end if;
    if coalesce(p_proposed, 'null'::jsonb) = coalesce(p_current, 'null'::jsonb) then
      raise exception 'NO_CHANGE' using errcode = '22023';
    end if;
    if (select count(*) from public.team_proposals p
         where p.team_id = p_team and p.author_id = v_user and p.status = 'pending'
           and p.created_at > now() - interval '45 days') >= 20 then
      raise exception 'TOO_MANY_PENDING' using errcode = '54000';
    end if;
    if (select count(*) from public.team_proposals p
         where p.author_id = v_user and p.created_at > now() - interval '1 hour') >= 30 then
      raise exception 'RATE_LIMIT' using errcode = '54000';
    end if;

    v_key := encode(extensions.digest(convert_to(
               concat_ws('|', v_type, p_target ->> 'team', v_entity, v_set, v_field), 'UTF8'), 'sha1'), 'hex');
    v_name := coalesce(private.display_name(v_user), '');
    insert into public.team_proposals (team_id, author_id, author_name, target, target_key, current_value,
                                       proposed_value, note)
    values (p_team, v_user, v_name, p_target, v_key, p_current, p_proposed, nullif(btrim(coalesce(p_note, '')), ''))
    returning * into v_row;
    insert into public.team_messages (team_id, author_id, author_name, kind, body, target_key, target_label,
                                      proposal_id)
    values (p_team, v_user, v_name, 'proposal', coalesce(v_row.note, ''), v_key, p_label, v_row.id);
    return v_row;
  end
  $$;

create or replace function public.decide_proposal(p_id uuid, p_decision text, p_note text default null)
  returns public.team_proposals
  language plpgsql volatile security definer set search_path = ''
  as $$
  declare
    v_user uuid := private.require_user(false);
    v_row public.team_proposals;
  begin
    select * into v_row from public.team_proposals where id = p_id for update;
    if not found or not private.is_owner(v_row.team_id, v_user) then
      raise exception 'NOT_ALLOWED' using errcode = '42501';
    end if;
    if p_decision is null or p_decision not in ('accepted', 'rejected', 'obsolete') then
      raise exception 'INVALID_DECISION' using errcode = '22023';
    end if;
    if v_row.status <> 'pending' then
      raise exception 'ALREADY_DECIDED' using errcode = '55000';
    end if;
    if length(coalesce(p_note, '')) > 500 then
      raise exception 'INVALID_NOTE' using errcode = '22023';
    end if;
    update public.team_proposals
       set status = p_decision, decided_at = now(), decision_note = nullif(btrim(coalesce(p_note, '')), ''),
           decided_by = v_user
     where id = p_id
    returning * into v_row;
    insert into public.team_messages (team_id, author_id, author_name, kind, body, target_key, proposal_id)
    values (v_row.team_id, v_user, coalesce(private.display_name(v_user), ''), 'system',
            'proposal_' || p_decision, v_row.target_key, v_row.id);
    return v_row;
  end
  $$;

create or replace function public.withdraw_proposal(p_id uuid) returns public.team_proposals
  language plpgsql volatile security definer set search_path = ''
  as $$
  declare
    v_user uuid := private.require_user(false);
    v_row public.team_proposals;
  begin
    select * into v_row from public.team_proposals where id = p_id for update;
    if not found or v_row.author_id is distinct from v_user then
      raise exception 'NOT_ALLOWED' using errcode = '42501';
    end if;
    if v_row.status <> 'pending' then
      raise exception 'ALREADY_DECIDED' using errcode = '55000';
    end if;
    update public.team_proposals set status = 'withdrawn', decided_at = now(), decided_by = v_user
     where id = p_id
    returning * into v_row;
    return v_row;
  end
  $$;

-- Pending proposals 45 days old or more become obsolete; any member of the team may ask for it.
create or replace function public.expire_proposals(p_team uuid) returns integer
  language plpgsql volatile security definer set search_path = ''
  as $$
  declare
    v_user uuid := private.require_user(true);
    v_count integer;
  begin
    if not (private.can_see_team(p_team, v_user) or private.is_admin(v_user)) then
      raise exception 'NOT_ALLOWED' using errcode = '42501';
    end if;
    update public.team_proposals
       set status = 'obsolete', decided_at = now(), decision_note = 'expired'
     where team_id = p_team and status = 'pending' and created_at <= now() - interval '45 days';
    get diagnostics v_count = row_count;
    return v_count;
  end
  $$;

-- Sizes counted as a reader receives them, and the shared teams of one account within limits.
--
-- The trash counted the compressed size of its payloads and nothing of its other columns, so a
-- payload that compresses well, or a title of many megabytes, stored far more than its quota and
-- came back whole to whoever listed it. Every column of a trash row is now bounded, and a row counts
-- the length of its text form, kept in `stored_bytes` when it is written.
--
-- Shared teams had no limit of their own: an account could make teams without end and publish
-- documents of any size, each training sheet of which became a row. An account now owns at most
-- `shared_teams` teams; one published document is at most `shared_document_bytes` (what the
-- application reads a document with) and the documents of all its teams together at most
-- `shared_bytes` and `shared_sheets` training sheets. Refusals are QUOTA_EXCEEDED with the quota's
-- name as the hint, as in 0027.
--
-- Deleting an account deletes its stored objects as well: their rows here (the gateway removes the
-- files of the rows that went), and the application removes them through the storage service first,
-- which is the only way on a hosted project whose storage tables refuse direct deletes.

insert into private.quotas (name, value, about) values
  ('shared_teams', 100, 'teams one account owns (shares online)'),
  ('shared_document_bytes', 67108864, 'size of one published team document, as text'),
  ('shared_bytes', 268435456, 'size of the published documents of all teams of one account, as text'),
  ('shared_sheets', 50000, 'training sheets in the published documents of all teams of one account')
on conflict (name) do nothing;

-- ---------------------------------------------------------------------------------------------
-- The trash

alter table public.trash_items add column if not exists stored_bytes bigint;

create or replace function private.trash_row_bytes(p_row public.trash_items) returns bigint
  language sql immutable set search_path = ''
  as $$
    select octet_length(p_row.payload::text) + octet_length(p_row.local_id) + octet_length(p_row.kind)
         + coalesce(octet_length(p_row.title), 0) + coalesce(octet_length(p_row.item_date), 0)
         + coalesce(octet_length(p_row.leave_reason), 0)
  $$;

update public.trash_items t set stored_bytes = private.trash_row_bytes(t) where t.stored_bytes is null;

create or replace function private.require_length(p_value text, p_limit integer, p_name text) returns void
  language plpgsql immutable set search_path = ''
  as $$
  begin
    if p_value is not null and length(p_value) > p_limit then
      raise exception 'TOO_LARGE: % is longer than % characters', p_name, p_limit using errcode = '54000';
    end if;
  end
  $$;

create or replace function private.limit_trash() returns trigger
  language plpgsql security definer set search_path = ''
  as $$
  declare
    v_size bigint;
    v_rows bigint;
    v_bytes bigint;
    v_live bigint;
    v_copy record;
  begin
    -- The application writes ids, kind names, dates and titles of a few dozen characters.
    perform private.require_length(new.local_id, 200, 'local_id');
    perform private.require_length(new.kind, 32, 'kind');
    perform private.require_length(new.title, 1000, 'title');
    perform private.require_length(new.item_date, 64, 'item_date');
    perform private.require_length(new.leave_reason, 64, 'leave_reason');
    v_size := private.trash_row_bytes(new);
    new.stored_bytes := v_size;
    -- One write of an account's trash at a time, so two at once cannot both fit in the last room.
    perform pg_advisory_xact_lock(hashtextextended('trash:' || new.user_id::text, 0));
    select count(*), coalesce(sum(t.stored_bytes), 0), count(*) filter (where t.left_at is null)
      into v_rows, v_bytes, v_live
      from public.trash_items t
     where t.user_id = new.user_id and t.local_id <> new.local_id;
    if new.left_at is null and v_live + 1 > private.quota('trash_entries') then
      perform private.quota_exceeded('trash_entries',
        format('the trash holds at most %s items', private.quota('trash_entries')));
    end if;
    for v_copy in
      select t.local_id, t.stored_bytes as size
        from public.trash_items t
       where t.user_id = new.user_id and t.local_id <> new.local_id and t.left_at is not null
       order by t.left_at, t.local_id
    loop
      exit when v_rows + 1 <= private.quota('trash_rows') and v_bytes + v_size <= private.quota('trash_bytes');
      delete from public.trash_items t where t.user_id = new.user_id and t.local_id = v_copy.local_id;
      v_rows := v_rows - 1;
      v_bytes := v_bytes - v_copy.size;
    end loop;
    if v_rows + 1 > private.quota('trash_rows') then
      perform private.quota_exceeded('trash_rows',
        format('the trash keeps at most %s rows, safety copies included', private.quota('trash_rows')));
    end if;
    if v_bytes + v_size > private.quota('trash_bytes') then
      perform private.quota_exceeded('trash_bytes',
        format('the trash holds at most %s bytes', private.quota('trash_bytes')));
    end if;
    return new;
  end
  $$;

-- Every column a write may change is counted again, so none grows unseen.
drop trigger if exists limit_trash on public.trash_items;
create trigger limit_trash
  before insert or update of payload, left_at, local_id, kind, title, item_date, leave_reason, stored_bytes
  on public.trash_items
  for each row execute function private.limit_trash();

-- ---------------------------------------------------------------------------------------------
-- Shared teams

create or replace function private.limit_teams() returns trigger
  language plpgsql security definer set search_path = ''
  as $$
  begin
    -- Two shares at once cannot both take the last place.
    perform pg_advisory_xact_lock(hashtextextended('teams:' || new.owner_id::text, 0));
    if (select count(*) from public.teams t where t.owner_id = new.owner_id) + 1 > private.quota('shared_teams') then
      perform private.quota_exceeded('shared_teams',
        format('an account shares at most %s teams', private.quota('shared_teams')));
    end if;
    return new;
  end
  $$;

drop trigger if exists limit_teams on public.teams;
create trigger limit_teams before insert on public.teams
  for each row execute function private.limit_teams();

-- What each team's published document counts, so that a publication compares the account's other
-- documents without reading them.
create table if not exists private.shared_sizes (
  team_id uuid primary key references public.teams (id) on delete cascade,
  bytes bigint not null,
  sheets bigint not null
);
revoke all on private.shared_sizes from public, anon, authenticated;

insert into private.shared_sizes (team_id, bytes, sheets)
select d.team_id, octet_length(d.data::text),
       case when jsonb_typeof(d.data -> 'trainingSheets') = 'array' then jsonb_array_length(d.data -> 'trainingSheets') else 0 end
  from private.team_documents d
on conflict (team_id) do nothing;

-- Runs before the publication is moved to its private table and its sheets become rows (the
-- trigger's name sorts before `on_shared_data_written`), so a refused document costs no rows.
create or replace function private.limit_shared_data() returns trigger
  language plpgsql security definer set search_path = ''
  as $$
  declare
    v_owner uuid := (select t.owner_id from public.teams t where t.id = new.team_id);
    v_bytes bigint;
    v_sheets bigint;
    v_other_bytes bigint;
    v_other_sheets bigint;
  begin
    if v_owner is null or (tg_op = 'UPDATE' and new.data = '{}'::jsonb) then
      return new;
    end if;
    v_bytes := octet_length(new.data::text);
    v_sheets := case when jsonb_typeof(new.data -> 'trainingSheets') = 'array'
                     then jsonb_array_length(new.data -> 'trainingSheets') else 0 end;
    if v_bytes > private.quota('shared_document_bytes') then
      perform private.quota_exceeded('shared_document_bytes',
        format('a published team document holds at most %s bytes', private.quota('shared_document_bytes')));
    end if;
    perform pg_advisory_xact_lock(hashtextextended('shared:' || v_owner::text, 0));
    select coalesce(sum(s.bytes), 0), coalesce(sum(s.sheets), 0) into v_other_bytes, v_other_sheets
      from private.shared_sizes s join public.teams t on t.id = s.team_id
     where t.owner_id = v_owner and s.team_id <> new.team_id;
    if v_other_bytes + v_bytes > private.quota('shared_bytes') then
      perform private.quota_exceeded('shared_bytes',
        format('the published documents of an account hold at most %s bytes', private.quota('shared_bytes')));
    end if;
    if v_other_sheets + v_sheets > private.quota('shared_sheets') then
      perform private.quota_exceeded('shared_sheets',
        format('the published documents of an account hold at most %s training sheets', private.quota('shared_sheets')));
    end if;
    insert into private.shared_sizes (team_id, bytes, sheets) values (new.team_id, v_bytes, v_sheets)
    on conflict (team_id) do update set bytes = excluded.bytes, sheets = excluded.sheets;
    return new;
  end
  $$;

drop trigger if exists limit_shared_data on public.team_shared_data;
create trigger limit_shared_data before insert or update on public.team_shared_data
  for each row execute function private.limit_shared_data();

-- A withdrawn publication takes its document and training sheets with it (nobody reads them
-- without the publication), so what is stored is what is counted.
create or replace function private.forget_shared_size() returns trigger
  language plpgsql security definer set search_path = ''
  as $$
  begin
    delete from private.shared_sizes s where s.team_id = old.team_id;
    delete from private.team_documents d where d.team_id = old.team_id;
    delete from public.team_sheets s where s.team_id = old.team_id;
    return old;
  end
  $$;

drop trigger if exists forget_shared_size on public.team_shared_data;
create trigger forget_shared_size after delete on public.team_shared_data
  for each row execute function private.forget_shared_size();

-- ---------------------------------------------------------------------------------------------
-- Deleting an account

create or replace function public.delete_own_account() returns void
  language plpgsql volatile security definer set search_path = ''
  as $$
  declare
    v_user uuid := auth.uid();
  begin
    if v_user is null then
      raise exception 'NOT_ALLOWED' using errcode = '42501';
    end if;
    perform private.log('account_deleted', null, jsonb_build_object('user_id', v_user));
    -- The objects it stored, and whatever sits in its avatar folder. A hosted project refuses
    -- direct deletes of its storage tables; there the application has removed them through the
    -- storage service already, and the account still goes.
    begin
      delete from storage.objects o
       where o.owner = v_user
          or (o.bucket_id = 'avatars' and (storage.foldername(o.name))[1] = v_user::text);
    exception when insufficient_privilege or raise_exception then
      null;
    end;
    -- Everything else of the account hangs off auth.users and goes with it.
    delete from auth.users where id = v_user;
  end
  $$;

revoke all on function private.trash_row_bytes(public.trash_items), private.require_length(text, integer, text),
  private.limit_trash(), private.limit_teams(), private.limit_shared_data(), private.forget_shared_size()
  from public, anon, authenticated;

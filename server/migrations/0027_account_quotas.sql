-- What one account may keep on the server. Without these, one account could fill the disk through
-- its trash (each item up to 64 MiB, as many as it likes, and their safety copies) or its storage
-- folder. The values live in `private.quotas`, so a server can set its own; the procedures read
-- them on every write. A refusal is QUOTA_EXCEEDED (sqlstate 54000) naming the quota.

create table if not exists private.quotas (
  name text primary key,
  value bigint not null check (value >= 0),
  about text not null
);
revoke all on private.quotas from public, anon, authenticated;

insert into private.quotas (name, value, about) values
  ('trash_entries', 1000, 'items one account keeps in its online trash'),
  ('trash_bytes', 67108864, 'stored size of one account''s trash, safety copies included'),
  ('trash_rows', 2000, 'trash rows of one account, safety copies included'),
  ('avatars', 1, 'objects one account keeps in the avatars bucket'),
  ('storage_bytes', 10485760, 'stored size of one account''s objects in all buckets')
on conflict (name) do nothing;

create or replace function private.quota(p_name text) returns bigint
  language sql stable security definer set search_path = ''
  as $$ select q.value from private.quotas q where q.name = p_name $$;

create or replace function private.quota_exceeded(p_name text, p_what text) returns void
  language plpgsql immutable set search_path = ''
  as $$
  begin
    raise exception 'QUOTA_EXCEEDED: %', p_what using errcode = '54000', hint = p_name;
  end
  $$;

-- The trash: live items are counted against `trash_entries`; all rows against `trash_rows` and
-- their stored size against `trash_bytes`. Safety copies (items that left the trash) give way to a
-- new item, oldest first, before anything is refused: they are a spare, the live items are not.
create or replace function private.limit_trash() returns trigger
  language plpgsql security definer set search_path = ''
  as $$
  declare
    v_size bigint := pg_column_size(new.payload);
    v_rows bigint;
    v_bytes bigint;
    v_live bigint;
    v_copy record;
  begin
    -- One write of an account's trash at a time, so two at once cannot both fit in the last room.
    perform pg_advisory_xact_lock(hashtextextended('trash:' || new.user_id::text, 0));
    select count(*), coalesce(sum(pg_column_size(t.payload)), 0), count(*) filter (where t.left_at is null)
      into v_rows, v_bytes, v_live
      from public.trash_items t
     where t.user_id = new.user_id and t.local_id <> new.local_id;
    if new.left_at is null and v_live + 1 > private.quota('trash_entries') then
      perform private.quota_exceeded('trash_entries',
        format('the trash holds at most %s items', private.quota('trash_entries')));
    end if;
    for v_copy in
      select t.local_id, pg_column_size(t.payload) as size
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

drop trigger if exists limit_trash on public.trash_items;
create trigger limit_trash before insert or update of payload, left_at on public.trash_items
  for each row execute function private.limit_trash();

-- Stored objects: one avatar per account, and the objects of an account together within
-- `storage_bytes`. The gateway writes each object's true size into its metadata.
create or replace function private.limit_storage() returns trigger
  language plpgsql security definer set search_path = ''
  as $$
  declare
    v_owner uuid := coalesce(new.owner, auth.uid());
    v_bytes bigint;
  begin
    if v_owner is null then
      return new;
    end if;
    perform pg_advisory_xact_lock(hashtextextended('storage:' || v_owner::text, 0));
    if new.bucket_id = 'avatars'
       and (select count(*) from storage.objects o
             where o.owner = v_owner and o.bucket_id = 'avatars' and o.name <> new.name) + 1 > private.quota('avatars') then
      perform private.quota_exceeded('avatars', format('an account keeps at most %s avatar', private.quota('avatars')));
    end if;
    select coalesce(sum(coalesce((o.metadata ->> 'size')::bigint, 0)), 0) into v_bytes
      from storage.objects o
     where o.owner = v_owner and not (o.bucket_id = new.bucket_id and o.name = new.name);
    if v_bytes + coalesce((new.metadata ->> 'size')::bigint, 0) > private.quota('storage_bytes') then
      perform private.quota_exceeded('storage_bytes',
        format('an account stores at most %s bytes', private.quota('storage_bytes')));
    end if;
    return new;
  end
  $$;

drop trigger if exists limit_storage on storage.objects;
create trigger limit_storage before insert or update on storage.objects
  for each row execute function private.limit_storage();

-- Buckets limit the size and the types of each object, as the hosted service's buckets do; the
-- stand-in schema gets the two columns when it lacks them.
alter table storage.buckets add column if not exists file_size_limit bigint;
alter table storage.buckets add column if not exists allowed_mime_types text[];

-- Avatars are the JPEG pictures the application makes (at most 256 kB); 2 MiB is what it reads.
update storage.buckets set file_size_limit = 2097152, allowed_mime_types = array['image/jpeg']
 where id = 'avatars'
   and (file_size_limit is distinct from 2097152 or allowed_mime_types is distinct from array['image/jpeg']);

revoke all on function private.quota(text), private.quota_exceeded(text, text), private.limit_trash(),
  private.limit_storage() from public, anon, authenticated;

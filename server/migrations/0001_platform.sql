-- Roles, the auth schema and extensions the hosted service provides. Everything here is created only
-- when it is missing, so a hosted project keeps its own objects and a bare PostgreSQL gets stand-ins
-- that behave the same way for the rest of the schema.

do $$
begin
  if not exists (select 1 from pg_roles where rolname = 'anon') then
    create role anon nologin noinherit;
  end if;
  if not exists (select 1 from pg_roles where rolname = 'authenticated') then
    create role authenticated nologin noinherit;
  end if;
  if not exists (select 1 from pg_roles where rolname = 'service_role') then
    create role service_role nologin noinherit bypassrls;
  end if;
end
$$;

create schema if not exists extensions;
create extension if not exists pgcrypto with schema extensions;

-- Minimal account table, only where the service's own is missing: the columns this schema reads.
do $$
begin
  if to_regclass('auth.users') is null then
    create schema if not exists auth;
    grant usage on schema auth to anon, authenticated, service_role;
    create table auth.users (
      id uuid primary key default gen_random_uuid(),
      email text unique,
      is_anonymous boolean not null default false,
      raw_user_meta_data jsonb not null default '{}'::jsonb,
      created_at timestamptz not null default now()
    );
  end if;
end
$$;

-- The caller comes from the request's claims, exactly as the hosted service sets them:
-- request.jwt.claims holds the token's JSON, older deployments set request.jwt.claim.sub.
do $$
begin
  if to_regprocedure('auth.jwt()') is null then
    create function auth.jwt() returns jsonb
      language sql stable
      as $f$
        select coalesce(nullif(current_setting('request.jwt.claims', true), ''), '{}')::jsonb
      $f$;
    grant execute on function auth.jwt() to anon, authenticated, service_role;
  end if;
  if to_regprocedure('auth.uid()') is null then
    create function auth.uid() returns uuid
      language sql stable
      as $f$
        select nullif(coalesce(nullif(current_setting('request.jwt.claim.sub', true), ''),
                               auth.jwt() ->> 'sub'), '')::uuid
      $f$;
    grant execute on function auth.uid() to anon, authenticated, service_role;
  end if;
  if to_regprocedure('auth.role()') is null then
    create function auth.role() returns text
      language sql stable
      as $f$
        select coalesce(nullif(current_setting('request.jwt.claim.role', true), ''),
                        auth.jwt() ->> 'role')
      $f$;
    grant execute on function auth.role() to anon, authenticated, service_role;
  end if;
end
$$;

grant usage on schema public to anon, authenticated, service_role;

-- Helpers used by the row rules and procedures. Not reachable through the API: the hosted service
-- exposes only the public schema. Its tables are granted to no client role.
create schema if not exists private;
revoke all on schema private from public;
-- Row rules run as the caller, so the caller may use the helper functions (never the tables).
grant usage on schema private to anon, authenticated, service_role;

-- The hosted service streams row changes of the tables in its publication "supabase_realtime"
-- and delivers each to the subscribers whose row rules let them read it. The tables the
-- application listens to join it here, so that chat, proposals, the take-over of the account and
-- followers' refreshes reach a real project. The publication is created when it is missing (a bare
-- PostgreSQL); one that already publishes every table is left as it is. Only the rows' own columns
-- travel: a published document never does (the row holds an empty object), and deletions carry
-- the key alone (the tables keep their default replica identity).

do $$
declare
  v_table text;
  v_messages text := current_setting('client_min_messages');
begin
  if not exists (select 1 from pg_publication where pubname = 'supabase_realtime') then
    -- A server without logical replication warns that nothing would be streamed yet; the
    -- publication is still what a streaming server needs.
    perform set_config('client_min_messages', 'error', true);
    create publication supabase_realtime;
    perform set_config('client_min_messages', v_messages, true);
  end if;
  if (select p.puballtables from pg_publication p where p.pubname = 'supabase_realtime') then
    return;
  end if;
  foreach v_table in array array['active_sessions', 'team_shared_data', 'team_messages', 'team_proposals'] loop
    if not exists (select 1 from pg_publication_tables t
                    where t.pubname = 'supabase_realtime' and t.schemaname = 'public' and t.tablename = v_table) then
      execute format('alter publication supabase_realtime add table public.%I', v_table);
    end if;
  end loop;
end
$$;

-- The activity log speaks the application's action codes: Italian words whose prefix tells the
-- kind of action (account_, squadra_, membro_, consiglio_, messaggio_; anything else is data).
-- The triggers and procedures keep their own names for what happened; the log translates them
-- when it writes, and rows written before are renamed once.

create or replace function private.activity_code(p_action text) returns text
  language sql immutable set search_path = ''
  as $$
    select case
      when p_action = 'team_shared' then 'squadra_creata'
      when p_action = 'team_deleted' then 'squadra_eliminata'
      when p_action = 'join_code_changed' then 'codice_rigenerato'
      when p_action = 'group_permissions_changed' then 'squadra_permessi_cambiati'
      when p_action in ('member_added', 'team_followed') then 'membro_aggiunto'
      when p_action in ('member_removed', 'team_left') then 'membro_rimosso'
      when p_action = 'member_changed' then 'membro_modificato'
      when p_action = 'proposal_pending' then 'consiglio_proposto'
      when p_action = 'proposal_accepted' then 'consiglio_accettato'
      when p_action = 'proposal_rejected' then 'consiglio_rifiutato'
      when p_action = 'proposal_withdrawn' then 'consiglio_ritirato'
      when p_action = 'proposal_obsolete' then 'consiglio_superato'
      when p_action like 'proposal\_%' then 'consiglio_' || substr(p_action, 10)
      when p_action = 'admin_backup_update' then 'dati_backup_modificati_da_amministratore'
      when p_action = 'account_deleted' then 'account_eliminato'
      else p_action
    end
  $$;

revoke all on function private.activity_code(text) from public, anon, authenticated;

create or replace function private.log(p_action text, p_team_name text, p_details jsonb)
  returns void
  language sql volatile security definer set search_path = ''
  as $$
    insert into public.activity_log (action, actor_id, actor_email, team_name, details)
    values (private.activity_code(p_action), auth.uid(), private.caller_email(), p_team_name,
            coalesce(p_details, '{}'::jsonb))
  $$;

update public.activity_log
   set action = private.activity_code(action)
 where action is distinct from private.activity_code(action);

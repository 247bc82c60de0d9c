"""Row rules and procedures of the cloud schema, checked on a real PostgreSQL as each kind of caller.

Callers: the team's owner, a co-coach, an athlete on the roster, a follower, a blocked member, an
anonymous code holder (guest), a stranger with a team of his own, an administrator, and the
unauthenticated `anon` role. Every caller works through the same roles and claims the hosted
service uses.
"""

import glob
import hashlib
import json
import os
import re
import sys
import threading
import time
import unittest
import uuid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pgcluster  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))
MIGRATIONS = sorted(glob.glob(os.path.join(ROOT, 'server', 'migrations', '*.sql')))
SKIP = 77

CALLERS = ['owner', 'coach', 'athlete', 'follower', 'blocked', 'guest', 'stranger', 'admin']
STAMP = '2026-03-01T10:00:00.000Z'

PLAYER_P1 = {'id': 'p1', 'firstName': 'Ada', 'lastName': 'Rossi', 'number': 7, 'roles': ['Libero'],
             'weight': None, 'height': None, 'jump': None, 'email': 'ada@example.org', 'phone': '+39 1',
             'birthDate': '2001-02-03T00:00:00.000', 'medCertB64': 'JVBERi0=', 'medCertExpiry': '2027-01-01T00:00:00.000',
             'note': 'knee'}
PLAYER_P2 = {'id': 'p2', 'firstName': 'Bea', 'lastName': 'Neri', 'number': 9, 'roles': [], 'weight': None,
             'height': None, 'jump': None, 'email': None, 'phone': None, 'birthDate': None}
ACTION = {'skill': 0, 'evaluation': 0, 'timestamp': '2026-02-01T20:00:00.000', 'playerId': 1, 'setId': 1,
          'videoSeconds': 12, 'trajectory': {'sx': 0.1, 'sy': 0.2, 'ex': 0.3, 'ey': 0.4}}
DOCUMENT = {
    'version': 8,
    'matches': [
        {'id': 1, 'uid': 'm1', 'date': '2026-02-01T20:00:00.000', 'players': [{'id': 1, 'name': 'Ada', 'actions': [ACTION]}],
         'sets': [], 'allActions': [ACTION], 'genericEvents': [{'kind': 'ourPoint', 'timestamp': '2026-02-01T20:01:00.000',
                                                                 'setId': 1, 'videoSeconds': 30}],
         'videoUrl': 'https://video.example/watch?v=1', 'teamId': 't1'},
        {'id': 2, 'uid': 'm2', 'date': '2026-02-02T20:00:00.000', 'players': [], 'sets': [], 'allActions': [],
         'videoUrl': None, 'teamId': 't2'},
    ],
    'schedule': [
        {'id': 'e1', 'type': 'training', 'date': '2026-02-03T18:00:00.000', 'teamId': 't1', 'isHome': True,
         'attendances': [{'playerId': 'p1', 'status': 'presente'}]},
        {'id': 'e2', 'type': 'training', 'date': '2026-02-04T18:00:00.000', 'teamId': 't2', 'isHome': True},
    ],
    'teams': [
        {'id': 't1', 'teamName': 'Tigers', 'players': [PLAYER_P1, PLAYER_P2],
         'staff': [{'id': 's1', 'firstName': 'Cara', 'lastName': 'Blu', 'role': 'Allenatore', 'email': 'c@example.org',
                    'phone': '+39 2'}]},
        {'id': 't2', 'teamName': 'Secret', 'players': [PLAYER_P1]},
    ],
    'activeTeamId': 't2',
    'teamProfile': {'id': 't2', 'teamName': 'Secret', 'players': [PLAYER_P1]},
    'trainingSheets': [
        {'id': 'sh1', 'type': 'session', 'title': 'Tuesday', 'teamId': 't1'},
        {'id': 'sh2', 'type': 'individual', 'title': 'Ada alone', 'teamId': 't1', 'playerId': 'p1'},
        {'id': 'sh3', 'type': 'session', 'title': 'Other team', 'teamId': 't2'},
    ],
    'notificationSettings': {}, 'soundSettings': {}, 'onboarding': {'tourSeen': True, 'hintsDismissed': []},
}


def setUpModule():
    global CLUSTER
    CLUSTER = None
    try:
        CLUSTER = pgcluster.Cluster()
        CLUSTER.start()
    except pgcluster.Unavailable as e:
        if CLUSTER is not None:
            CLUSTER.stop()
        print('SKIPPED: PostgreSQL could not be started: %s' % e)
        sys.exit(SKIP)


def tearDownModule():
    if CLUSTER is not None:
        CLUSTER.stop()


class Is(str):
    """An expected answer (as opposed to an expected refusal code)."""


class Caller:
    """One transaction as a caller: role and claims set locally, everything rolled back at the end
    unless `commit` is set."""

    def __init__(self, db, uid, role='authenticated', anonymous=False, commit=False, session=None):
        self.db, self.uid, self.role, self.anonymous, self.commit = db, uid, role, anonymous, commit
        self.session = session

    def claims(self, uid, anonymous, session):
        claims = {'role': self.role}
        if uid:
            claims.update(sub=uid, is_anonymous=anonymous)
        if session:
            claims['session_id'] = session
        return json.dumps(claims)

    def __enter__(self):
        self.db.execute('begin')
        self.db.execute("select set_config('request.jwt.claims', $1, true)",
                        self.claims(self.uid, self.anonymous, self.session))
        self.db.execute('set local role ' + self.role)
        return self

    def __exit__(self, kind, value, trace):
        try:
            self.db.execute('commit' if self.commit and kind is None else 'rollback')
        except pgcluster.DbError:
            self.db.execute('rollback')
        return False

    def q(self, sql, *params):
        return self.db.execute(sql, *params)

    def become(self, uid, anonymous=False, session=None):
        """Goes on in the same transaction as another caller (or the same one signed in elsewhere)."""
        self.superuser("select set_config('request.jwt.claims', $1, true)", self.claims(uid, anonymous, session))

    def superuser(self, sql, *params):
        self.db.execute('reset role')
        try:
            return self.db.execute(sql, *params)
        finally:
            self.db.execute('set local role ' + self.role)


class ServerRules(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.db = CLUSTER.connect()
        cls.db.execute('set client_min_messages = warning')
        cls.migrate(cls.db)
        cls.ids = {name: str(uuid.uuid4()) for name in CALLERS}
        cls.names = {v: k for k, v in cls.ids.items()}
        for name, uid in cls.ids.items():
            cls.db.execute("insert into auth.users (id, email, is_anonymous, raw_user_meta_data) values ($1, $2, $3, $4)",
                           uid, None if name == 'guest' else name + '@example.org', name == 'guest',
                           {'role': 'admin' if name == 'admin' else 'coach', 'first_name': name.title()})
        cls.db.execute('insert into public.admins (user_id) values ($1)', cls.ids['admin'])

        team = cls.call('owner', "select share_team('Tigers', 't1')").value()
        cls.team = json.loads(team)['id']
        cls.code = json.loads(team)['join_code']
        cls.other_team = json.loads(cls.call('stranger', "select share_team('Other', 't9')").value())['id']
        for name in ['coach', 'athlete', 'follower', 'blocked', 'guest']:
            cls.call(name, 'select follow_team_by_code($1)', cls.code)
        cls.call('owner', 'select link_member($1, $2, $3)', cls.team, cls.ids['coach'], 'staff:s1')
        cls.call('coach', 'select accept_roster_invite($1)', cls.team)
        cls.call('owner', "select set_member_role($1, $2, 'coach')", cls.team, cls.ids['coach'])
        cls.call('owner', "select link_member($1, $2, 'p1')", cls.team, cls.ids['athlete'])
        cls.call('athlete', 'select accept_roster_invite($1)', cls.team)
        cls.call('owner', 'select block_member($1, $2, true)', cls.team, cls.ids['blocked'])
        cls.call('owner', "select set_group_permissions($1, 'athlete', $2)", cls.team, {'chat': True, 'propose': True})
        # The follower may see the team's data; the guest keeps the followers' default and sees none.
        cls.call('owner', 'select set_member_permissions($1, $2, $3)', cls.team, cls.ids['follower'], {'see_data': True})
        cls.call('owner', cls.PUBLISH, cls.team, DOCUMENT, STAMP)
        for name in ['owner', 'coach', 'stranger', 'admin']:
            cls.call(name, cls.BACKUP, cls.ids[name], {'version': 8, 'teams': [{'id': 't-' + name, 'teamName': name}]}, STAMP)
        for name in ['owner', 'follower']:
            cls.call(name, "insert into active_sessions (user_id, device_id) values ($1, 'linux-1')", cls.ids[name])
        cls.call('owner', "select touch_presence('linux', '1.8.8')")
        for local_id in ['x1', 'x2']:
            cls.call('owner', 'select trash_push($1)', cls.trash_item(local_id))
        cls.call('owner', "select trash_leave($1)", {'local_id': 'x2', 'reason': 'restored'})
        cls.message = cls.call('owner', "select (send_message($1, 'Hello', null, null)).id", cls.team).value()
        cls.proposal = cls.call('athlete', cls.PROPOSE, cls.team, cls.target(), 7, 8, 'Ada · number').value()

    @classmethod
    def tearDownClass(cls):
        cls.db.close()

    PUBLISH = ('insert into team_shared_data (team_id, data, updated_at) values ($1, $2, $3) '
               'on conflict (team_id) do update set data = excluded.data, updated_at = excluded.updated_at')
    BACKUP = ("insert into user_backups (user_id, data, snapshot_version, device_id, updated_at) "
              "values ($1, $2, 1, 'linux', $3) on conflict (user_id) do update "
              "set data = excluded.data, updated_at = excluded.updated_at")
    PROPOSE = "select (propose_change($1, $2, null, $3, $4, null, $5)).id"

    @staticmethod
    def target(team='t1', field='number'):
        return {'type': 'player_field', 'team': team, 'player': 'p1', 'field': field}

    @staticmethod
    def trash_item(local_id):
        return {'local_id': local_id, 'kind': 'match', 'title': 'Match ' + local_id, 'matches': 1, 'events': 0,
                'sheets': 0, 'deleted_at': 1767225600000, 'expires_at': 4102444800000, 'payload': {'id': local_id}}

    @classmethod
    def migrate(cls, db):
        for path in MIGRATIONS:
            with open(path, encoding='utf-8') as f:
                db.script(f.read())

    @classmethod
    def caller(cls, name, commit=False):
        if name == 'anon':
            return Caller(cls.db, None, role='anon', commit=commit)
        return Caller(cls.db, cls.ids[name], anonymous=(name == 'guest'), commit=commit)

    @classmethod
    def call(cls, name, sql, *params):
        """Runs one statement as a caller and keeps its effect (fixture set-up)."""
        with cls.caller(name, commit=True) as c:
            return c.q(sql, *params)

    def attempt(self, name, sql, *params):
        """Runs one statement as a caller and rolls it back: the result, or the error."""
        with self.caller(name) as c:
            try:
                return c.q(sql, *params)
            except pgcluster.DbError as e:
                return e

    def expect(self, name, sql, expected, *params):
        outcome = self.attempt(name, sql, *params)
        where = '%s: %s' % (name, sql)
        if isinstance(expected, str) and expected != 'ok':
            self.assertIsInstance(outcome, pgcluster.DbError, where + ' should be refused with ' + expected)
            self.assertIn(expected, outcome.message, where)
        else:
            self.assertNotIsInstance(outcome, pgcluster.DbError, where + ': ' + getattr(outcome, 'message', ''))
            if isinstance(expected, int):
                self.assertEqual(outcome.affected, expected, where)
        return outcome

    # -----------------------------------------------------------------------------------------

    def test_schema_has_row_rules_everywhere_and_fixed_search_paths(self):
        no_rls = self.db.execute(
            "select c.relname from pg_class c join pg_namespace n on n.oid = c.relnamespace "
            "where n.nspname = 'public' and c.relkind = 'r' and not c.relrowsecurity").rows
        self.assertEqual(no_rls, [])
        loose = self.db.execute(
            "select p.proname from pg_proc p join pg_namespace n on n.oid = p.pronamespace "
            "where n.nspname in ('public', 'private') and p.prosecdef "
            "and not exists (select 1 from unnest(coalesce(p.proconfig, '{}')) c where c like 'search_path=%')").rows
        self.assertEqual(loose, [])
        # Nothing is callable without signing in, and private tables belong to no client role.
        anon_callable = self.db.execute(
            "select p.proname from pg_proc p join pg_namespace n on n.oid = p.pronamespace "
            "where n.nspname = 'public' and has_function_privilege('anon', p.oid, 'execute')").rows
        self.assertEqual(anon_callable, [])
        granted = self.db.execute(
            "select table_name from information_schema.role_table_grants "
            "where table_schema = 'private' and grantee in ('anon', 'authenticated', 'PUBLIC')").rows
        self.assertEqual(granted, [])

    def test_second_run_of_the_migrations_changes_nothing(self):
        before = CLUSTER.dump()
        self.migrate(self.db)
        self.assertEqual(CLUSTER.dump(), before)

    def test_each_caller_reads_exactly_the_rows_the_rules_allow(self):
        members = {'owner', 'coach', 'athlete', 'follower', 'blocked', 'guest'}
        team_names = {self.team: 'Tigers', self.other_team: 'Other'}
        person = self.names.get
        tables = {
            'profiles': ('select id from profiles', person, {
                'owner': {'owner'}, 'coach': {'coach'}, 'athlete': {'athlete'}, 'follower': {'follower'},
                'blocked': {'blocked'}, 'guest': {'guest'}, 'stranger': {'stranger'}, 'admin': set(CALLERS)}),
            'member_profiles': ('select id from member_profiles', person, {
                'owner': members, 'coach': members, 'athlete': members, 'follower': {'follower'},
                'blocked': {'blocked'}, 'guest': {'guest'}, 'stranger': {'stranger'}, 'admin': set(CALLERS)}),
            'user_backups': ('select user_id from user_backups', person, {
                'owner': {'owner'}, 'coach': {'coach'}, 'stranger': {'stranger'},
                'admin': {'owner', 'coach', 'stranger', 'admin'}}),
            'active_sessions': ('select user_id from active_sessions', person, {
                'owner': {'owner'}, 'follower': {'follower'}}),
            'user_presence': ('select user_id from user_presence', person, {'owner': {'owner'}, 'admin': {'owner'}}),
            'trash_items': ('select local_id from trash_items', str, {'owner': {'x1'}}),
            'teams': ('select id from teams', team_names.get, {
                'owner': {'Tigers'}, 'coach': {'Tigers'}, 'athlete': {'Tigers'}, 'follower': {'Tigers'},
                'guest': {'Tigers'}, 'stranger': {'Other'}, 'admin': {'Tigers', 'Other'}}),
            'team_members': ('select user_id from team_members', person, {
                'owner': members, 'coach': members, 'athlete': members, 'follower': {'follower'},
                'blocked': {'blocked'}, 'guest': {'guest'}, 'stranger': {'stranger'},
                'admin': members | {'stranger'}}),
            'team_shared_data': ('select team_id, updated_at, notify_at from team_shared_data', team_names.get, {
                'owner': {'Tigers'}, 'coach': {'Tigers'}, 'athlete': {'Tigers'}, 'follower': {'Tigers'},
                'guest': {'Tigers'}, 'admin': {'Tigers'}}),
            'team_sheets': ('select sheet_id from team_sheets', str, {
                'owner': {'sh1', 'sh2'}, 'coach': {'sh1', 'sh2'}, 'athlete': {'sh2'}, 'admin': {'sh1', 'sh2'}}),
            'team_messages': ('select kind from team_messages', str, {
                'owner': {'message', 'proposal'}, 'coach': {'message', 'proposal'},
                'athlete': {'message', 'proposal'}, 'admin': {'message', 'proposal'}}),
            'team_proposals': ('select status from team_proposals', str, {
                'owner': {'pending'}, 'coach': {'pending'}, 'athlete': {'pending'}, 'admin': {'pending'}}),
            'activity_log': ("select 'some' from activity_log limit 1", str, {'admin': {'some'}}),
        }
        for table, (sql, label, allowed) in tables.items():
            for name in CALLERS:
                with self.subTest(table=table, caller=name):
                    outcome = self.attempt(name, sql)
                    self.assertNotIsInstance(outcome, pgcluster.DbError, getattr(outcome, 'message', ''))
                    self.assertEqual({label(r[0]) for r in outcome.rows}, allowed.get(name, set()))
            with self.subTest(table=table, caller='anon'):
                self.expect('anon', sql, 'permission denied')
        for name in CALLERS:
            with self.subTest(table='admins', caller=name):
                self.expect(name, 'select user_id from admins', 'permission denied')
            with self.subTest(table='team_shared_data.data', caller=name):
                outcome = self.expect(name, 'select data::text from team_shared_data', 'ok')
                self.assertTrue(all(r[0] == '{}' for r in outcome.rows))

    def test_avatars_are_written_only_below_the_own_folder(self):
        i = self.ids
        put = "insert into storage.objects (bucket_id, name, owner) values ('avatars', $1, auth.uid())"
        self.call('coach', put, i['coach'] + '/avatar.jpg')
        cases = [
            ('owner', put, 1, i['owner'] + '/avatar.jpg'),
            ('guest', put, 1, i['guest'] + '/avatar.jpg'),
            ('owner', put, 'row-level security', i['coach'] + '/avatar.jpg'),
            ('owner', put, 'row-level security', 'avatar.jpg'),
            ('anon', put, 'row-level security', i['owner'] + '/avatar.jpg'),
            ('owner', "update storage.objects set metadata = '{}' where name = $1", 0, i['coach'] + '/avatar.jpg'),
            ('owner', 'delete from storage.objects where name = $1', 0, i['coach'] + '/avatar.jpg'),
            ('coach', 'delete from storage.objects where name = $1', 1, i['coach'] + '/avatar.jpg'),
        ]
        for case in cases:
            self.expect(case[0], case[1], case[2], *case[3:])
        self.expect('coach', "update storage.objects set metadata = '{}' where name = $1", 1, i['coach'] + '/avatar.jpg')

    def test_avatars_are_listed_only_in_the_own_folder(self):
        # Every caller keeps a photo; listing the bucket (or reading its rows any other way) shows
        # each caller his own folder only, and the publishable key alone nothing at all.
        i = self.ids
        put = ("insert into storage.objects (bucket_id, name, owner) values ('avatars', auth.uid() || '/face.jpg', auth.uid()) "
               "on conflict (bucket_id, name) do nothing")
        for name in CALLERS:
            self.call(name, put)
        try:
            listing = "select name from storage.objects where bucket_id = 'avatars' and name like '%/face.jpg'"
            for name in CALLERS:
                with self.subTest(caller=name):
                    self.assertEqual(self.expect(name, listing, 'ok').rows, [(i[name] + '/face.jpg',)])
                    # An attacker with a valid account asks for another's folder by name.
                    other = i['owner' if name != 'owner' else 'coach']
                    self.assertEqual(self.expect(name, "select count(*) from storage.objects where name like $1",
                                                 'ok', other + '/%').value(), '0')
            self.assertEqual(self.expect('anon', "select count(*) from storage.objects", 'ok').value(), '0')
            # The bucket itself stays public: its links are opened with the storage's own rights.
            self.assertEqual(self.expect('anon', "select public from storage.buckets where id = 'avatars'", 'ok').value(), 't')
        finally:
            self.db.execute("delete from storage.objects where name like '%/face.jpg'")

    def test_direct_writes_follow_the_rules(self):
        i = self.ids
        own_backup = (self.BACKUP, i['owner'], {'version': 8}, '2026-03-02T10:00:00.000Z')
        cases = [
            ('owner', "update profiles set first_name = 'Otto' where id = $1", 1, i['owner']),
            ('owner', "update profiles set first_name = 'Otto' where id = $1", 0, i['coach']),
            ('owner', "update profiles set role = 'admin' where id = $1", 'NOT_ALLOWED', i['owner']),
            ('owner', "insert into profiles (id, role) values ($1, 'admin') on conflict (id) do update set role = 'admin'",
             'NOT_ALLOWED', i['owner']),
            ('stranger', "insert into profiles (id) values ($1)", 'row-level security', i['coach']),
            ('admin', "update profiles set role = 'admin' where id = $1", 1, i['admin']),
            ('owner',) + own_backup[:1] + (1,) + own_backup[1:],
            ('stranger', "update user_backups set data = '{}' where user_id = $1", 0, i['owner']),
            ('admin', "update user_backups set data = '{}' where user_id = $1", 0, i['owner']),
            ('admin', "delete from user_backups where user_id = $1", 'permission denied', i['owner']),
            ('stranger', self.BACKUP, 'row-level security', i['owner'], {}, STAMP),
            ('owner', "insert into admins (user_id) values ($1)", 'permission denied', i['owner']),
            ('admin', "delete from admins", 'permission denied'),
            ('owner', "insert into teams (owner_id, name, join_code) values ($1, 'x', 'AAAAAAAA')", 'permission denied',
             i['owner']),
            ('owner', "update teams set join_code = 'AAAAAAAA'", 'permission denied'),
            ('coach', 'delete from teams where id = $1', 0, self.team),
            ('admin', 'delete from teams where id = $1', 0, self.team),
            ('owner', 'delete from teams where id = $1', 1, self.team),
            ('stranger', "insert into team_members (team_id, user_id, status) values ($1, $2, 'active')",
             'permission denied', self.team, i['stranger']),
            ('follower', "update team_members set status = 'active' where user_id = $1", 'permission denied',
             i['follower']),
            ('follower', 'delete from team_members where user_id = $1', 1, i['follower']),
            ('blocked', 'delete from team_members where user_id = $1', 0, i['blocked']),
            ('coach', 'delete from team_members where user_id = $1', 0, i['athlete']),
            ('owner', 'delete from team_members where user_id = $1', 1, i['athlete']),
            ('owner', 'delete from team_members where user_id = $1', 0, i['owner']),
            ('owner', self.PUBLISH, 1, self.team, DOCUMENT, '2026-03-03T10:00:00.000Z'),
            ('coach', self.PUBLISH, 'row-level security', self.team, {}, STAMP),
            ('admin', self.PUBLISH, 'row-level security', self.team, {}, STAMP),
            ('follower', "update team_shared_data set updated_at = '2027-01-01T00:00:00Z'", 0),
            ('owner', "insert into team_messages (team_id, kind, body) values ($1, 'system', 'x')",
             'permission denied', self.team),
            ('athlete', "update team_proposals set status = 'accepted'", 'permission denied'),
            ('owner', "insert into trash_items (user_id, local_id, kind, deleted_at, expires_at) "
                      "values ($1, 'y', 'match', now(), now())", 'permission denied', i['owner']),
            ('admin', "insert into activity_log (action) values ('x')", 'permission denied'),
            ('admin', 'delete from activity_log', 'permission denied'),
            ('owner', "insert into active_sessions (user_id, device_id) values ($1, 'd')", 'row-level security',
             i['follower']),
            ('follower', "update active_sessions set device_id = 'x' where user_id = $1", 0, i['owner']),
        ]
        for name, sql, expected, *params in cases:
            with self.subTest(caller=name, sql=sql):
                self.expect(name, sql, expected, *params)

    def test_procedures_refuse_every_caller_they_do_not_serve(self):
        i, t = self.ids, self.team
        target = json.dumps(self.target())
        cases = [
            ('admin', 'select is_admin()', Is('t')), ('owner', 'select is_admin()', Is('f')),
            ('guest', 'select is_admin()', Is('f')),
            ('owner', "select share_team('Tigers', 't1') ->> 'id'", Is(t)),
            ('guest', "select share_team('Mine', 'g1')", 'NOT_ALLOWED'),
            ('stranger', "select follow_team_by_code('%s') ->> 'id'" % self.code, Is(t)),
            ('follower', "select follow_team_by_code(lower('%s')) ->> 'id'" % self.code, Is(t)),
            ('stranger', "select follow_team_by_code('WRONG234') ->> 'id'", None),
            ('blocked', "select follow_team_by_code('%s')" % self.code, 'BLOCKED'),
            ('stranger', "select my_permissions('%s')" % t, 'NOT_ALLOWED'),
            ('blocked', "select my_permissions('%s')" % t, 'NOT_ALLOWED'),
            ('owner', "select team_anon_members('%s')::text" % t, Is(i['guest'])),
            ('admin', "select team_anon_members('%s')::text" % t, Is(i['guest'])),
            ('follower', "select team_anon_members('%s')" % t, 'NOT_ALLOWED'),
            ('stranger', "select team_anon_members('%s')" % t, 'NOT_ALLOWED'),
            ('owner', "select length(regenerate_join_code('%s'))::text" % t, Is('8')),
            ('coach', "select regenerate_join_code('%s')" % t, 'NOT_ALLOWED'),
            ('admin', "select regenerate_join_code('%s')" % t, 'NOT_ALLOWED'),
            ('follower', "select accept_roster_invite('%s')" % t, 'NOT_FOUND'),
            ('stranger', "select decline_roster_invite('%s')" % t, 'NOT_FOUND'),
            ('athlete', "select suggest_member_player('%s', 'p2')" % t, 'ok'),
            ('follower', "select suggest_member_player('%s', 'p2')" % t, 'ok'),
            ('stranger', "select suggest_member_player('%s', 'p2')" % t, 'NOT_ALLOWED'),
            ('blocked', "select suggest_member_player('%s', 'p2')" % t, 'NOT_ALLOWED'),
            ('guest', "select suggest_member_player('%s', 'p2')" % t, 'NOT_ALLOWED'),
            ('owner', "select link_member('%s', '%s', 'p2')" % (t, i['follower']), 'ok'),
            ('coach', "select set_member_player('%s', '%s', 'p2')" % (t, i['athlete']), 'ok'),
            ('coach', "select link_member('%s', '%s', 'p2')" % (t, i['owner']), 'NOT_ALLOWED'),
            ('athlete', "select link_member('%s', '%s', 'p2')" % (t, i['follower']), 'NOT_ALLOWED'),
            ('admin', "select link_member('%s', '%s', 'p2')" % (t, i['follower']), 'NOT_ALLOWED'),
            ('owner', "select link_member('%s', '%s', 'p2')" % (t, i['guest']), 'NOT_ALLOWED'),
            ('owner', "select link_member('%s', '%s', 'p2')" % (t, i['blocked']), 'BLOCKED'),
            ('owner', "select link_member('%s', '%s', 'p2')" % (t, i['stranger']), 'NOT_FOUND'),
            ('owner', "select set_member_role('%s', '%s', 'coach')" % (t, i['athlete']), 'ok'),
            ('coach', "select set_member_role('%s', '%s', 'coach')" % (t, i['athlete']), 'NOT_ALLOWED'),
            ('owner', "select set_member_role('%s', '%s', 'coach')" % (t, i['follower']), 'NOT_ALLOWED'),
            ('owner', "select set_member_role('%s', '%s', 'admin')" % (t, i['athlete']), 'INVALID_ROLE'),
            ('owner', "select set_member_role('%s', '%s', 'athlete')" % (t, i['owner']), 'NOT_ALLOWED'),
            ('owner', "select set_member_permissions('%s', '%s', '{\"chat\": true}')" % (t, i['follower']), 'ok'),
            ('coach', "select set_member_permissions('%s', '%s', '{\"chat\": true}')" % (t, i['follower']), 'ok'),
            ('coach', "select set_member_permissions('%s', '%s', '{\"chat\": true}')" % (t, i['coach']), 'NOT_ALLOWED'),
            ('athlete', "select set_member_permissions('%s', '%s', '{\"chat\": true}')" % (t, i['follower']),
             'NOT_ALLOWED'),
            ('owner', "select set_group_permissions('%s', 'follower', '{\"chat\": true}')" % t, 'ok'),
            ('coach', "select set_group_permissions('%s', 'follower', '{\"chat\": true}')" % t, 'NOT_ALLOWED'),
            ('owner', "select set_group_permissions('%s', 'admin', '{}')" % t, 'INVALID_GROUP'),
            ('owner', "select block_member('%s', '%s', true)" % (t, i['follower']), 'ok'),
            ('coach', "select block_member('%s', '%s', true)" % (t, i['athlete']), 'ok'),
            ('coach', "select block_member('%s', '%s', true)" % (t, i['owner']), 'NOT_ALLOWED'),
            ('athlete', "select block_member('%s', '%s', true)" % (t, i['follower']), 'NOT_ALLOWED'),
            ('owner', "select demote_to_follower('%s', '%s')" % (t, i['athlete']), 'ok'),
            ('coach', "select demote_to_follower('%s', '%s')" % (t, i['coach']), 'NOT_ALLOWED'),
            ('follower', "select demote_to_follower('%s', '%s')" % (t, i['athlete']), 'NOT_ALLOWED'),
            ('stranger', "select get_shared_data('%s')" % t, 'NOT_ALLOWED'),
            ('blocked', "select get_shared_data('%s')" % t, 'BLOCKED'),
            ('follower', "select updated_at from get_shared_data('%s')" % t, Is(STAMP)),
            ('guest', "select updated_at from get_shared_data('%s')" % t, Is(STAMP)),
            ('admin', "select updated_at from get_shared_data('%s')" % t, Is(STAMP)),
            ('athlete', "select (send_message('%s', ' Hi ', null, null)).body" % t, Is('Hi')),
            ('admin', "select (send_message('%s', 'Notice', null, null)).kind" % t, Is('admin')),
            ('follower', "select send_message('%s', 'Hi', null, null)" % t, 'NOT_ALLOWED'),
            ('guest', "select send_message('%s', 'Hi', null, null)" % t, 'NOT_ALLOWED'),
            ('stranger', "select send_message('%s', 'Hi', null, null)" % t, 'NOT_ALLOWED'),
            ('athlete', "select send_message('%s', 'Nice', 'k', 'Serve')" % t, 'NOT_ALLOWED'),
            ('coach', "select (send_message('%s', 'Nice', 'k', 'Serve')).target_key" % t, Is('k')),
            ('owner', "select send_message('%s', '   ', null, null)" % t, 'INVALID_BODY'),
            ('athlete', "select delete_message('%s')" % self.message, 'NOT_ALLOWED'),
            ('owner', "select delete_message('%s')" % self.message, 'ok'),
            ('owner', "select propose_change('%s', '%s', null, '7', '8', null, 'x')"
             % (t, target), 'OWNER_EDITS_DIRECTLY'),
            ('follower', "select propose_change('%s', '%s', null, '7', '8', null, 'x')" % (t, target), 'NOT_ALLOWED'),
            ('stranger', "select propose_change('%s', '%s', null, '7', '8', null, 'x')" % (t, target), 'NOT_ALLOWED'),
            ('athlete', "select propose_change('%s', '%s', null, '7', '7', null, 'x')" % (t, target), 'NO_CHANGE'),
            ('athlete', "select propose_change('%s', '%s', null, '7', '8', null, 'x')"
             % (t, json.dumps(self.target(team='t2'))), 'INVALID_TARGET'),
            ('athlete', "select propose_change('%s', '%s', null, '7', '8', null, 'x')"
             % (t, json.dumps(self.target(field='medCertB64'))), 'INVALID_FIELD'),
            ('athlete', "select propose_change('%s', '%s', null, 'null', '\"file:///etc/passwd\"', null, 'x')"
             % (t, json.dumps({'type': 'match_field', 'team': 't1', 'match': 'm1', 'field': 'videoUrl'})),
             'INVALID_VALUE'),
            ('owner', "select (decide_proposal('%s', 'accepted', null)).status" % self.proposal, Is('accepted')),
            ('owner', "select decide_proposal('%s', 'maybe', null)" % self.proposal, 'INVALID_DECISION'),
            ('coach', "select decide_proposal('%s', 'accepted', null)" % self.proposal, 'NOT_ALLOWED'),
            ('athlete', "select decide_proposal('%s', 'accepted', null)" % self.proposal, 'NOT_ALLOWED'),
            ('athlete', "select (withdraw_proposal('%s')).status" % self.proposal, Is('withdrawn')),
            ('owner', "select withdraw_proposal('%s')" % self.proposal, 'NOT_ALLOWED'),
            ('follower', "select expire_proposals('%s')::text" % t, Is('0')),
            ('stranger', "select expire_proposals('%s')" % t, 'NOT_ALLOWED'),
            ('admin', "select count(*)::text from admin_backup_teams()", Is('4')),
            ('owner', "select admin_backup_teams()", 'NOT_ALLOWED'),
            ('owner', "select admin_update_backup('%s', '{}', '%s', '%s')" % (i['coach'], STAMP, STAMP), 'NOT_ALLOWED'),
            ('admin', "select admin_update_backup('%s', '{}', '2026-04-01T00:00:00Z', '%s')" % (i['coach'], STAMP),
             Is('2026-04-01T00:00:00Z')),
            ('admin', "select admin_update_backup('%s', '{}', '2026-04-01T00:00:00Z', '2026-01-01T00:00:00Z')"
             % i['coach'], 'CONFLICT'),
            ('admin', "select admin_update_backup('%s', '{}', '2026-04-01T00:00:00Z', '%s')" % (i['athlete'], STAMP),
             'NO_SNAPSHOT'),
            ('guest', "select trash_push('%s')" % json.dumps(self.trash_item('g')), 'NOT_ALLOWED'),
            ('owner', "select trash_touch('x1', 4102444800001)", 'ok'),
            ('owner', "select trash_touch('x2', 4102444800001)", 'NOT_FOUND'),
            ('stranger', "select trash_touch('x1', 4102444800001)", 'NOT_FOUND'),
            ('follower', "select touch_presence('linux', '1.8.8')", 'ok'),
            ('owner', "select touch_presence('', '1.8.8')", 'INVALID_ARGUMENT'),
            ('owner', 'select mirror_sync_me()', 'ok'),
            ('stranger', 'select delete_own_account()', 'ok'),
        ]
        for name, sql, expected in cases:
            with self.subTest(caller=name, sql=sql):
                if expected is None or isinstance(expected, Is):
                    self.assertEqual(self.expect(name, sql, 'ok').value(), expected)
                else:
                    self.expect(name, sql, expected)
        for name in CALLERS:
            with self.subTest(caller=name, sql='anon role'):
                self.expect('anon', "select get_shared_data('%s')" % t, 'permission denied')


    def shared_as(self, name):
        with self.caller(name) as c:
            return json.loads(c.q('select data::text from get_shared_data($1)', self.team).value())

    def test_shared_data_keeps_only_the_team_and_what_each_permission_allows(self):
        def player(doc):
            return doc['teams'][0]['players'][0]

        for name in ['owner', 'admin']:
            with self.subTest(caller=name):
                self.assertEqual(self.shared_as(name), DOCUMENT)

        follower = self.shared_as('follower')
        self.assertEqual([t['id'] for t in follower['teams']], ['t1'])
        self.assertEqual([m['uid'] for m in follower['matches']], ['m1'])
        self.assertEqual([e['id'] for e in follower['schedule']], ['e1'])
        self.assertNotIn('teamProfile', follower)
        self.assertNotIn('activeTeamId', follower)
        for key in ['medCertB64', 'medCertExpiry', 'note']:
            self.assertNotIn(key, player(follower))
        self.assertEqual([player(follower)[k] for k in ['email', 'phone', 'birthDate']], [None, None, None])
        self.assertEqual(player(follower)['number'], 7)
        self.assertNotIn('email', follower['teams'][0]['staff'][0])
        self.assertNotIn('attendances', follower['schedule'][0])
        match = follower['matches'][0]
        self.assertNotIn('trajectory', match['allActions'][0])
        self.assertNotIn('trajectory', match['players'][0]['actions'][0])
        # Only roster members see the video by default.
        self.assertIsNone(match['videoUrl'])
        self.assertNotIn('videoSeconds', match['allActions'][0])
        self.assertNotIn('videoSeconds', match['genericEvents'][0])
        self.assertEqual(follower['trainingSheets'], [])

        athlete = self.shared_as('athlete')
        self.assertEqual(player(athlete), PLAYER_P1)
        self.assertEqual(athlete['schedule'][0]['attendances'], DOCUMENT['schedule'][0]['attendances'])
        self.assertEqual(athlete['matches'][0]['allActions'][0], ACTION)
        self.assertEqual([s['id'] for s in athlete['trainingSheets']], ['sh2'])

        with self.caller('owner') as c:
            c.q("select set_member_permissions($1, $2, $3)", self.team, self.ids['follower'],
                {'see_data': True, 'see_contacts': True, 'see_all_sheets': True, 'see_video': True, 'unknown': True})
            c.q("select set_group_permissions($1, 'athlete', $2)", self.team, {'see_trajectories': False})
            c.become(self.ids['follower'])
            follower = json.loads(c.q('select data::text from get_shared_data($1)', self.team).value())
            perms = json.loads(c.q('select my_permissions($1)::text', self.team).value())
            c.become(self.ids['athlete'])
            athlete = json.loads(c.q('select data::text from get_shared_data($1)', self.team).value())
        self.assertEqual(player(follower), PLAYER_P1)
        self.assertEqual(follower['matches'][0]['videoUrl'], DOCUMENT['matches'][0]['videoUrl'])
        self.assertEqual(follower['matches'][0]['allActions'][0]['videoSeconds'], 12)
        self.assertEqual([s['id'] for s in follower['trainingSheets']], ['sh1', 'sh2'])
        self.assertEqual(list(perms), ['see_data', 'see_all_sheets', 'comment', 'chat', 'propose', 'see_contacts',
                                       'see_actions', 'see_trajectories', 'see_attendance', 'see_video'])
        self.assertEqual([k for k, v in perms.items() if v], ['see_data', 'see_all_sheets', 'see_contacts', 'see_video'])
        self.assertNotIn('trajectory', athlete['matches'][0]['allActions'][0])

    def test_a_malformed_document_still_reaches_followers(self):
        broken = {'version': 8, 'teams': [{'id': 't1', 'players': ['odd', PLAYER_P2], 'staff': [3]}, 'x'],
                  'matches': [{'teamId': 't1', 'players': 'none', 'allActions': [1, ACTION]}, 'y'],
                  'schedule': [{'teamId': 't1', 'attendances': 'all'}, None], 'trainingSheets': 'many'}
        with self.caller('owner') as c:
            c.q(self.PUBLISH, self.team, broken, STAMP)
            c.become(self.ids['follower'])
            data = json.loads(c.q('select data::text from get_shared_data($1)', self.team).value())
        self.assertEqual(data['teams'][0]['players'][0], 'odd')
        self.assertEqual(data['teams'][0]['staff'], [3])
        self.assertEqual(data['matches'][0]['allActions'][0], 1)
        self.assertNotIn('trajectory', data['matches'][0]['allActions'][1])
        self.assertEqual(data['schedule'], [{'teamId': 't1'}])
        self.assertEqual(data['trainingSheets'], [])

    def test_publishing_keeps_the_document_private_and_refuses_one_without_the_team(self):
        listener = CLUSTER.connect()
        try:
            listener.execute('listen realtime')
            self.expect('owner', self.PUBLISH, 'INVALID_DATA', self.team, {'version': 8, 'teams': []}, STAMP)
            with self.caller('owner', commit=True) as c:
                c.q(self.PUBLISH, self.team, DOCUMENT, STAMP)
            received = []
            for _ in range(100):
                received += listener.notifications()
                if received:
                    break
                time.sleep(0.02)
            events = [json.loads(extra) for channel, extra in received if channel == 'realtime']
        finally:
            listener.close()
        published = [e for e in events if e['table'] == 'team_shared_data']
        self.assertEqual(len(published), 1)
        self.assertEqual(published[0]['record'], {'team_id': self.team, 'updated_at': STAMP, 'notify_at': None})
        self.assertNotIn('Ada', json.dumps(events))
        stored = self.db.execute('select data::text from public.team_shared_data where team_id = $1', self.team).value()
        self.assertEqual(stored, '{}')

    def test_join_codes_are_random_and_wrong_codes_are_limited_per_caller(self):
        with self.caller('owner') as c:
            codes = {c.q("select regenerate_join_code($1)", self.team).value() for _ in range(50)}
        self.assertEqual(len(codes), 50)
        for code in codes:
            self.assertRegex(code, r'^[A-HJ-NP-Z2-9]{8}$')

        with self.caller('stranger') as c:
            for _ in range(5):
                self.assertIsNone(c.q("select follow_team_by_code('WRONG234') ->> 'id'").value())
            c.q('savepoint s')
            with self.assertRaisesRegex(pgcluster.DbError, 'TOO_MANY_ATTEMPTS'):
                c.q('select follow_team_by_code($1)', self.code)
            c.q('rollback to savepoint s')
            # Another caller is not held back by the stranger's attempts.
            c.become(self.ids['admin'])
            self.assertEqual(c.q("select follow_team_by_code($1) ->> 'id'", self.code).value(), self.team)
            c.become(self.ids['stranger'])
            c.superuser("update private.join_attempts set at = at - interval '16 minutes'")
            self.assertEqual(c.q("select follow_team_by_code($1) ->> 'id'", self.code).value(), self.team)
            status = c.superuser('select status from team_members where team_id = $1 and user_id = $2',
                                 self.team, self.ids['stranger']).value()
        self.assertEqual(status, 'follower')

    def test_trash_lists_only_items_still_in_the_trash(self):
        with self.caller('owner') as c:
            self.assertEqual(c.q('select local_id from trash_items').rows, [('x1',)])
            kept = c.superuser("select leave_reason from trash_items where local_id = 'x2'").value()
            c.q("select trash_leave($1)", {'local_id': 'x1', 'reason': 'purged'})
            self.assertEqual(c.q('select local_id from trash_items').rows, [])
            c.q('select trash_push($1)', self.trash_item('x2'))
            listed = c.q('select local_id, expires_at from trash_items').rows
            # Safety copies older than 90 days go.
            c.superuser("update trash_items set left_at = now() - interval '91 days' where local_id = 'x1'")
            c.q("select trash_leave($1)", {'local_id': 'x3', 'kind': 'event', 'reason': 'purged'})
            left = c.superuser('select local_id from trash_items order by local_id').rows
        self.assertEqual(kept, 'restored')
        self.assertEqual(listed, [('x2', '2100-01-01 00:00:00+00')])
        self.assertEqual(left, [('x2',), ('x3',)])

    def test_activity_log_is_written_by_the_database(self):
        with self.caller('owner') as c:
            c.q('select block_member($1, $2, true)', self.team, self.ids['follower'])
            c.q("delete from team_members where user_id = $1", self.ids['athlete'])
            rows = c.superuser("select action, actor_email, team_name, details ->> 'user_id' from activity_log "
                               "where at = now() order by id").rows
        self.assertEqual(rows, [('membro_modificato', 'owner@example.org', 'Tigers', self.ids['follower']),
                                ('membro_rimosso', 'owner@example.org', 'Tigers', self.ids['athlete'])])
        actions = {r[0] for r in self.db.execute('select action from activity_log').rows}
        # The application's codes: their prefix tells the kind of action.
        self.assertTrue({'squadra_creata', 'membro_aggiunto', 'membro_modificato', 'consiglio_proposto'} <= actions, actions)
        self.assertFalse({a for a in actions if a.startswith(('team_', 'member_', 'proposal_'))}, actions)

    def test_proposals_announce_themselves_and_are_decided_once(self):
        with self.caller('athlete') as c:
            proposal = json.loads(c.q("select row_to_json(propose_change($1, $2, 'forged', '7', '12', ' Taller ', "
                                      "'Ada · number'))::text", self.team, self.target()).value())
            announced = c.q('select kind, target_label, body from team_messages where proposal_id = $1',
                            proposal['id']).rows
            c.become(self.ids['owner'])
            c.q("select decide_proposal($1, 'rejected', 'no')", proposal['id'])
            c.q('savepoint s')
            with self.assertRaisesRegex(pgcluster.DbError, 'ALREADY_DECIDED'):
                c.q("select decide_proposal($1, 'accepted', null)", proposal['id'])
            c.q('rollback to savepoint s')
            system = c.q("select body from team_messages where kind = 'system' and proposal_id = $1",
                         proposal['id']).rows
            c.superuser("update team_proposals set created_at = now() - interval '45 days' where id = $1", self.proposal)
            expired = c.q('select expire_proposals($1)', self.team).value()
            state = c.q('select status, decision_note from team_proposals where id = $1', self.proposal).rows
        self.assertEqual(proposal['target_key'], hashlib.sha1('player_field|t1|p1||number'.encode()).hexdigest())
        self.assertEqual(proposal['note'], 'Taller')
        self.assertEqual(announced, [('proposal', 'Ada · number', 'Taller')])
        self.assertEqual(system, [('proposal_rejected',)])
        self.assertEqual((expired, state), ('1', [('obsolete', 'expired')]))

    def test_sign_up_profile_and_account_deletion(self):
        uid = str(uuid.uuid4())
        with Caller(self.db, uid) as c:
            c.superuser("insert into auth.users (id, email, raw_user_meta_data) values ($1, 'new@example.org', $2)",
                        uid, {'role': 'admin', 'first_name': 'Nina'})
            profile = c.q('select role, first_name from profiles').rows
            c.q("update profiles set role = 'athlete'")
            c.q(self.BACKUP, uid, {'version': 8, 'teams': []}, STAMP)
            team = json.loads(c.q("select share_team('Mine', 'n1')").value())['id']
            c.q('select follow_team_by_code($1)', self.code)
            c.q("insert into storage.objects (bucket_id, name, owner, metadata) values ('avatars', $1, auth.uid(), $2)",
                uid + '/avatar.jpg', {'size': 100})
            c.q('select delete_own_account()')
            left = c.superuser(
                "select (select count(*) from auth.users where id = $1) + (select count(*) from profiles where id = $1)"
                " + (select count(*) from user_backups where user_id = $1) + (select count(*) from teams where id = $2)"
                " + (select count(*) from team_members where user_id = $1)"
                " + (select count(*) from storage.objects where owner = $1 or name like $1::text || '/%')", uid, team).value()
        self.assertEqual(profile, [(None, 'Nina')])
        self.assertEqual(left, '0')

    def test_membership_lifecycle(self):
        def state(c):
            return c.superuser('select status, role, player_id from team_members where team_id = $1 and user_id = $2',
                               self.team, self.ids['follower']).rows[0]

        seen = []
        with self.caller('owner') as c:
            c.q("select link_member($1, $2, 'p2')", self.team, self.ids['follower'])
            seen.append(state(c))
            c.become(self.ids['follower'])
            c.q('select decline_roster_invite($1)', self.team)
            seen.append(state(c))
            c.become(self.ids['owner'])
            c.q("select set_member_player($1, $2, 'p2')", self.team, self.ids['follower'])
            c.become(self.ids['follower'])
            c.q('select accept_roster_invite($1)', self.team)
            seen.append(state(c))
            c.become(self.ids['owner'])
            c.q("select set_member_role($1, $2, 'coach')", self.team, self.ids['follower'])
            seen.append(state(c))
            c.q('select demote_to_follower($1, $2)', self.team, self.ids['follower'])
            seen.append(state(c))
            c.q('select block_member($1, $2, true)', self.team, self.ids['follower'])
            seen.append(state(c))
            c.become(self.ids['follower'])
            left = c.q('delete from team_members where user_id = $1', self.ids['follower']).affected
            teams = c.q('select count(*) from teams').value()
            c.become(self.ids['owner'])
            c.q('select block_member($1, $2, false)', self.team, self.ids['follower'])
            seen.append(state(c))
        self.assertEqual(seen, [('requested', 'athlete', 'p2'), ('follower', 'athlete', None),
                                ('active', 'athlete', 'p2'), ('active', 'coach', 'p2'),
                                ('follower', 'athlete', None), ('blocked', 'athlete', None),
                                ('follower', 'athlete', None)])
        self.assertEqual((left, teams), (0, '0'))

    def test_admin_status_lives_only_in_the_admin_list(self):
        uid = str(uuid.uuid4())
        with Caller(self.db, uid) as c:
            c.superuser("insert into auth.users (id, email) values ($1, 'boss@example.org')", uid)
            c.superuser('insert into admins (user_id) values ($1)', uid)
            c.q("update profiles set role = 'admin'")
            admin = c.q('select is_admin()').value()
            c.superuser('delete from admins where user_id = $1', uid)
            after = (c.q('select is_admin()').value(), c.q('select role from profiles').value())
            c.q('savepoint s')
            with self.assertRaisesRegex(pgcluster.DbError, 'NOT_ALLOWED'):
                c.q("update profiles set role = 'admin'")
            c.q('rollback to savepoint s')
            c.q("update profiles set first_name = 'Still here'")
        self.assertEqual((admin, after), ('t', ('f', None)))

    def test_an_administrator_in_a_team_is_hidden_from_its_members(self):
        uid = str(uuid.uuid4())
        with Caller(self.db, uid) as c:
            c.superuser("insert into auth.users (id, email) values ($1, 'support@example.org')", uid)
            c.superuser('insert into admins (user_id) values ($1)', uid)
            c.q('select follow_team_by_code($1)', self.code)
            own = {r[0] for r in c.q('select user_id from team_members where team_id = $1', self.team).rows}
            c.become(self.ids['owner'])
            seen_by_owner = {r[0] for r in c.q('select user_id from team_members where team_id = $1', self.team).rows}
            c.become(self.ids['coach'])
            seen_by_coach = {r[0] for r in c.q('select user_id from team_members where team_id = $1', self.team).rows}
        self.assertIn(uid, own)
        self.assertNotIn(uid, seen_by_owner)
        self.assertNotIn(uid, seen_by_coach)
        self.assertIn(self.ids['athlete'], seen_by_owner)

    def test_team_data_reaches_followers_and_guests_only_with_the_data_permission(self):
        shell = {'version': 8, 'teams': [{'id': 't1', 'teamName': 'Tigers', 'players': [], 'staff': []}],
                 'matches': [], 'schedule': [], 'trainingSheets': []}
        everything = {'owner': 'whole', 'coach': 'data', 'athlete': 'data', 'follower': 'data', 'guest': shell,
                      'blocked': 'BLOCKED', 'stranger': 'NOT_ALLOWED', 'admin': 'whole'}
        # (what the owner sets first, the callers whose answer differs from `everything`, their sheets)
        settings = [
            ('nothing', [], {}, {'owner': {'sh1', 'sh2'}, 'coach': {'sh1', 'sh2'}, 'athlete': {'sh2'},
                                 'admin': {'sh1', 'sh2'}}),
            ('the group of followers may see the data',
             [("select set_group_permissions($1, 'follower', $2)", 'team', {'see_data': True})],
             {'guest': 'data'}, {}),
            ("the follower's own refusal beats the group",
             [("select set_group_permissions($1, 'follower', $2)", 'team', {'see_data': True}),
              ('select set_member_permissions($1, $2, $3)', 'follower', {'see_data': False, 'see_all_sheets': True})],
             {'follower': shell, 'guest': 'data'}, {'follower': set()}),
            ('every sheet, but not the data',
             [('select set_member_permissions($1, $2, $3)', 'guest', {'see_all_sheets': True, 'see_contacts': True})],
             {}, {'guest': set()}),
            ('every sheet and the data',
             [('select set_member_permissions($1, $2, $3)', 'guest', {'see_all_sheets': True, 'see_data': True})],
             {'guest': 'data'}, {'guest': {'sh1', 'sh2'}}),
            ("an athlete's own refusal does not hide the roster's data",
             [('select set_member_permissions($1, $2, $3)', 'athlete', {'see_data': False})], {}, {}),
        ]
        for label, steps, answers, sheets in settings:
            for name in CALLERS:
                expected = answers.get(name, everything[name])
                with self.subTest(setting=label, caller=name), self.caller('owner') as c:
                    for sql, subject, perms in steps:
                        c.q(sql, self.team, *([perms] if subject == 'team' else [self.ids[subject], perms]))
                    c.become(self.ids[name], anonymous=(name == 'guest'))
                    c.q('savepoint s')
                    try:
                        got = json.loads(c.q('select data::text from get_shared_data($1)', self.team).value())
                    except pgcluster.DbError as e:
                        c.q('rollback to savepoint s')
                        got = e.message
                    readable = {r[0] for r in c.q('select sheet_id from team_sheets').rows}
                    stamp = c.q('select updated_at from team_shared_data').rows
                    if expected == 'whole':
                        self.assertEqual(got, DOCUMENT)
                    elif expected == 'data':
                        self.assertEqual([p['id'] for p in got['teams'][0]['players']], ['p1', 'p2'])
                        self.assertEqual([m['uid'] for m in got['matches']], ['m1'])
                        self.assertEqual([e['id'] for e in got['schedule']], ['e1'])
                    elif isinstance(expected, dict):
                        self.assertEqual(got, expected)
                    else:
                        self.assertIn(expected, got)
                    self.assertEqual(readable, sheets.get(name, settings[0][3].get(name, set())))
                    # The times stay readable: they carry no data and tell when to load again.
                    self.assertEqual(stamp, [(STAMP,)] if name in {'owner', 'coach', 'athlete', 'follower', 'guest',
                                                                    'admin'} else [])

    def test_a_device_that_lost_the_account_cannot_publish_back_up_or_decide(self):
        owner = self.ids['owner']
        claim = ("insert into active_sessions (user_id, device_id) values (auth.uid(), $1) "
                 "on conflict (user_id) do update set device_id = excluded.device_id")
        publish = (self.PUBLISH, self.team, DOCUMENT, '2026-03-04T10:00:00.000Z')
        backup = (self.BACKUP, owner, {'version': 8}, '2026-03-04T10:00:00.000Z')
        decide = ("select decide_proposal($1, 'accepted', null)", self.proposal)
        # (session of the request, what it does, expected)
        cases = [
            ('A', (claim, 'laptop'), 1),
            ('A', publish, 1), ('A', backup, 1),
            ('B', (claim, 'tablet'), 1),
            ('A', publish, 'SESSION_TAKEN_OVER'), ('A', backup, 'SESSION_TAKEN_OVER'),
            ('A', decide, 'SESSION_TAKEN_OVER'),
            ('A', ("update user_backups set updated_at = '2027-01-01T00:00' where user_id = auth.uid()",),
             'SESSION_TAKEN_OVER'),
            ('A', ('select expire_proposals($1)', self.team), 'ok'),
            ('B', publish, 1), ('B', backup, 1),
            (None, publish, 1),
            ('A', (claim, 'laptop'), 1),
            ('A', decide, 'ok'), ('B', publish, 'SESSION_TAKEN_OVER'),
        ]
        with Caller(self.db, owner, session='A') as c:
            for session, (sql, *params), expected in cases:
                with self.subTest(session=session, sql=sql):
                    c.become(owner, session=session)
                    c.q('savepoint s')
                    try:
                        outcome = c.q(sql, *params)
                    except pgcluster.DbError as e:
                        c.q('rollback to savepoint s')
                        outcome = e
                    if isinstance(expected, str) and expected != 'ok':
                        self.assertIsInstance(outcome, pgcluster.DbError)
                        self.assertIn(expected, outcome.message)
                    else:
                        self.assertNotIsInstance(outcome, pgcluster.DbError, getattr(outcome, 'message', ''))
                        if isinstance(expected, int):
                            self.assertEqual(outcome.affected, expected)
            # Without the account's row (removed by the service) nobody is known to hold it.
            c.become(owner)
            c.superuser('delete from active_sessions where user_id = $1', owner)
            c.become(owner, session='B')
            c.q(*publish)
            # One account's device session never holds another account back.
            c.become(owner, session='A')
            c.q(claim, 'laptop')
            c.become(self.ids['athlete'], session='B')
            c.q(self.BACKUP, self.ids['athlete'], {'version': 8}, STAMP)
            # Nobody reads or writes who holds an account.
            for name in ['owner', 'stranger', 'admin']:
                c.become(self.ids[name], session='A')
                c.q('savepoint s')
                with self.assertRaisesRegex(pgcluster.DbError, 'permission denied'):
                    c.q('select * from private.session_holders')
                c.q('rollback to savepoint s')

    def test_a_sign_in_that_lost_the_account_writes_none_of_its_team_data(self):
        i, t = self.ids, self.team
        claim = ("insert into active_sessions (user_id, device_id) values (auth.uid(), $1) "
                 "on conflict (user_id) do update set device_id = excluded.device_id")
        leave = ('delete from team_members where team_id = $1 and user_id = auth.uid()', t)
        writes = {
            'owner': [
                ('delete from team_shared_data where team_id = $1', t), ('delete from teams where id = $1', t),
                ('select regenerate_join_code($1)', t), ('select block_member($1, $2, true)', t, i['follower']),
                ('delete from team_members where team_id = $1 and user_id = $2', t, i['athlete']),
                ("select set_group_permissions($1, 'follower', $2)", t, {'chat': True}),
                ("select share_team('Lions', 't5')",), ("select share_team('Tigers renamed', 't1')",),
                ('select trash_push($1)', self.trash_item('x3')),
                ("select trash_leave($1)", {'local_id': 'x1', 'reason': 'restored'}),
                ('select trash_touch($1, 4102444800000)', 'x1'),
                ("select send_message($1, 'Hi', null, null)", t), ('select delete_message($1)', self.message),
                ("select decide_proposal($1, 'rejected', null)", self.proposal),
                ('select republish_shared_data($1)', t)],
            'coach': [
                ('select block_member($1, $2, true)', t, i['athlete']), ('select demote_to_follower($1, $2)', t, i['athlete']),
                ("select link_member($1, $2, 'p2')", t, i['follower']), ('select link_member($1, $2, null)', t, i['follower']),
                ('select set_member_permissions($1, $2, $3)', t, i['follower'], {'chat': True}),
                ('select republish_shared_data($1)', t), leave],
            'athlete': [
                (self.PROPOSE, t, self.target(), 7, 9, 'Ada · number'), ('select withdraw_proposal($1)', self.proposal),
                ("select send_message($1, 'Hi', null, null)", t), ("select suggest_member_player($1, 'p2')", t), leave],
            'follower': [leave, ("select suggest_member_player($1, 'p2')", t)],
            'guest': [leave],
            'stranger': [('select follow_team_by_code($1)', self.code), ("select share_team('Mine', 's5')",)],
            'admin': [("select send_message($1, 'Support here', null, null)", t)],
        }
        for name, cases in writes.items():
            uid, anonymous = i[name], name == 'guest'
            with Caller(self.db, uid, anonymous=anonymous) as c:
                for session, device in [('A', 'laptop'), ('B', 'tablet')]:
                    c.become(uid, anonymous=anonymous, session=session)
                    c.q(claim, device)
                for sql, *params in cases:
                    for session in ['A', 'B']:
                        with self.subTest(caller=name, session=session, sql=sql):
                            c.become(uid, anonymous=anonymous, session=session)
                            c.q('savepoint s')
                            try:
                                c.q(sql, *params)
                                outcome = None
                            except pgcluster.DbError as e:
                                outcome = e.message
                            c.q('rollback to savepoint s')
                            if session == 'A':
                                self.assertIn('SESSION_TAKEN_OVER', outcome or 'written')
                            else:
                                self.assertIsNone(outcome)

    def test_the_join_code_reaches_the_owner_and_active_members_only(self):
        code_of = "select team_join_code($1)"
        with self.caller('owner') as c:
            new_code = c.q('select regenerate_join_code($1)', self.team).value()
            for name in CALLERS:
                with self.subTest(caller=name):
                    c.become(self.ids[name], anonymous=(name == 'guest'))
                    c.q('savepoint s')
                    try:
                        got = c.q(code_of, self.team).value()
                    except pgcluster.DbError as e:
                        got = 'NOT_ALLOWED' if 'NOT_ALLOWED' in e.message else e.message
                        c.q('rollback to savepoint s')
                    self.assertEqual(got, new_code if name in {'owner', 'coach', 'athlete'} else 'NOT_ALLOWED')
                    # The row every member reads holds no code, nor does any column of any row.
                    self.assertEqual({r[0] for r in c.q('select join_code from teams').rows} - {None}, set())
                    if name in {'owner', 'coach', 'athlete', 'follower', 'guest'}:
                        c.q('savepoint s')
                        answer = c.q("select follow_team_by_code(lower($1)) ->> 'join_code'", new_code).value()
                        c.q('rollback to savepoint s')
                        self.assertEqual(answer, new_code if name in {'owner', 'coach', 'athlete'} else None)
            c.become(self.ids['owner'])
            shared = json.loads(c.q("select share_team('Tigers', 't1')").value())
            c.become(self.ids['stranger'])
            old = c.q("select follow_team_by_code($1) ->> 'error'", self.code).value()
            joined = c.q("select follow_team_by_code($1) ->> 'join_code'", new_code).value()
        self.assertEqual((shared['join_code'], old, joined), (new_code, 'INVALID_CODE', None))
        self.expect('anon', "select team_join_code('%s')" % self.team, 'permission denied')
        for name in ['follower', 'guest', 'stranger']:
            with self.subTest(caller=name, table='private.team_codes'):
                self.expect(name, 'select code from private.team_codes', 'permission denied')

    def test_wrong_codes_are_limited_without_ever_locking_a_right_code_out(self):
        def newcomer(c, anonymous):
            uid = str(uuid.uuid4())
            c.superuser("insert into auth.users (id, email, is_anonymous) values ($1, $2, $3)",
                        uid, None if anonymous else uid + '@example.org', anonymous)
            return uid

        def follow(c, uid, anonymous, code):
            c.become(uid, anonymous=anonymous)
            c.q('savepoint s')
            try:
                answer = json.loads(c.q('select follow_team_by_code($1)', code).value())
                return answer['id'] or answer['error']
            except pgcluster.DbError as e:
                c.q('rollback to savepoint s')
                return 'TOO_MANY_ATTEMPTS' if 'TOO_MANY_ATTEMPTS' in e.message else e.message

        with Caller(self.db, self.ids['owner']) as c:
            # Ten throw-away guests and twelve fresh accounts, five wrong codes each.
            crowd = [(newcomer(c, n < 10), n < 10) for n in range(22)]
            answers = [follow(c, uid, anonymous, 'WRONG234') for uid, anonymous in crowd for _ in range(5)]
            # The pool of 50 answers for everybody; beyond it each newcomer gets his one try.
            self.assertEqual(answers.count('INVALID_CODE'), 50 + 12)
            self.assertEqual(answers.count('TOO_MANY_ATTEMPTS'), 110 - 62)
            # A parent who types the right code joins, guest or account; a guesser who already
            # missed gets no further try while the pool is full, right code or not.
            self.assertEqual(follow(c, newcomer(c, True), True, self.code), self.team)
            self.assertEqual(follow(c, newcomer(c, False), False, self.code.lower()), self.team)
            self.assertEqual(follow(c, crowd[15][0], False, self.code), 'TOO_MANY_ATTEMPTS')
            # Once the window has passed, everybody tries again.
            c.superuser("update private.join_attempts set at = at - interval '16 minutes'")
            self.assertEqual(follow(c, crowd[15][0], False, self.code), self.team)
        with Caller(self.db, self.ids['owner']) as c:
            # With the pool empty, a caller's own five misses stop only his own tries.
            typist, other = newcomer(c, False), newcomer(c, True)
            self.assertEqual([follow(c, typist, False, 'WRONG234') for _ in range(6)], ['INVALID_CODE'] * 5 + ['TOO_MANY_ATTEMPTS'])
            self.assertEqual(follow(c, typist, False, self.code), 'TOO_MANY_ATTEMPTS')
            self.assertEqual(follow(c, other, True, self.code), self.team)

    def test_private_profile_details_stay_with_their_owner(self):
        details = {'phone': '+39 555', 'birth_date': '2004-05-06', 'height_cm': '181', 'city': 'Parma',
                   'club': 'Old club', 'dominant_hand': 'left', 'previous_teams': 'Lions', 'guest_team': 'Wolves',
                   'jersey_number': '12', 'court_role': 'Libero', 'team_name': 'Tigers'}
        columns = ', '.join(details)
        fill = ("update profiles set phone = '+39 555', birth_date = '2004-05-06', height_cm = 181, city = 'Parma', "
                "club = 'Old club', dominant_hand = 'left', previous_teams = 'Lions', guest_team = 'Wolves', "
                "jersey_number = 12, court_role = 'Libero', team_name = 'Tigers', guest_relation = 'parent' "
                "where id = auth.uid()")
        hidden = dict.fromkeys(details)
        for public in [False, True]:
            with self.caller('follower') as c:
                c.q(fill)
                c.q('update profiles set public_extra_info = $1 where id = auth.uid()', public)
                for name in CALLERS:
                    with self.subTest(public=public, caller=name):
                        c.become(self.ids[name], anonymous=(name == 'guest'))
                        # The team's view: names and relation always, details only while public.
                        seen = c.q('select first_name, guest_relation, %s from member_profiles where id = $1' % columns,
                                   self.ids['follower']).rows
                        if name in {'owner', 'coach', 'athlete', 'follower', 'admin'}:
                            shown = details if public else hidden
                            self.assertEqual(seen, [('Follower', 'parent') + tuple(shown.values())])
                        else:
                            self.assertEqual(seen, [])
                        # Memberships embed the same view.
                        embedded = c.q('select p.phone from team_members m join member_profiles p on p.id = m.user_id '
                                       'where m.user_id = $1', self.ids['follower']).rows
                        self.assertEqual(embedded, [(details['phone'] if public else None,)]
                                         if name in {'owner', 'coach', 'athlete', 'follower', 'admin'} else [])
                        # The profile row itself stays with its owner and the administrators, public or not.
                        direct = c.q('select first_name, %s from profiles where id = $1' % columns,
                                     self.ids['follower']).rows
                        self.assertEqual(direct, [('Follower',) + tuple(details.values())]
                                         if name in {'follower', 'admin'} else [])
            # Nobody writes the team's view directly.
            self.expect('follower', "update member_profiles set phone = 'x'", 'permission denied')

    def test_a_project_with_teams_and_profiles_keeps_them_across_the_upgrade(self):
        self.db.execute('create database upgrade')
        db = CLUSTER.connect('upgrade')
        try:
            db.execute('set client_min_messages = warning')
            older = [m for m in MIGRATIONS if os.path.basename(m) < '0010']
            for path in older:
                with open(path, encoding='utf-8') as f:
                    db.script(f.read())
            owner, fan = str(uuid.uuid4()), str(uuid.uuid4())
            for uid, name in [(owner, 'Olga'), (fan, 'Fabio')]:
                db.execute("insert into auth.users (id, email, raw_user_meta_data) values ($1, $2, $3)",
                           uid, name + '@example.org', {'first_name': name})
            db.execute("update profiles set phone = '+39 1', public_extra_info = false where id = $1", fan)
            with Caller(db, owner, commit=True) as c:
                team = json.loads(c.q("select share_team('Tigers', 't1')").value())
            for path in MIGRATIONS[len(older):]:
                with open(path, encoding='utf-8') as f:
                    db.script(f.read())
            with Caller(db, fan) as c:
                followed = json.loads(c.q('select follow_team_by_code($1)', team['join_code']).value())
                c.become(owner)
                code = c.q('select team_join_code($1)', team['id']).value()
                column = c.q('select join_code from teams').rows
                seen = c.q('select first_name, phone from member_profiles where id = $1', fan).rows
        finally:
            db.close()
            self.db.execute('drop database upgrade')
        self.assertEqual((followed['id'], followed['join_code'], code), (team['id'], None, team['join_code']))
        self.assertEqual((column, seen), ([(None,)], [('Fabio', None)]))

    def test_oversized_json_is_refused(self):
        i, t = self.ids, self.team
        big = {'pad': 'x' * 70000}
        target = dict(self.target(), pad='x' * 70000)
        cases = [
            ('athlete', self.PROPOSE, 'TOO_LARGE', t, target, 7, 8, 'x'),
            ('athlete', self.PROPOSE, 'ok', t, dict(self.target(), pad='x' * 60000), 7, 8, 'x'),
            ('owner', 'select set_member_permissions($1, $2, $3)', 'TOO_LARGE', t, i['follower'], big),
            ('owner', "select set_group_permissions($1, 'follower', $2)", 'TOO_LARGE', t, big),
            ('owner', "select set_group_permissions($1, 'follower', $2)", 'ok', t, {'chat': True}),
            ('owner', 'select trash_push($1)', 'TOO_LARGE',
             dict(self.trash_item('huge'), payload={'pad': 'x' * (64 * 1024 * 1024)})),
        ]
        for name, sql, expected, *params in cases:
            with self.subTest(caller=name, sql=sql):
                self.expect(name, sql, expected, *params)

    # One account after the server's disk through what it may store: judged by what stays stored.

    def test_the_trash_counts_what_a_reader_gets_back_and_bounds_every_column(self):
        mb = 1000 * 1000
        with self.caller('stranger') as c:
            outcomes = []
            for field in ['title', 'item_date', 'kind', 'local_id']:
                try:
                    c.q('savepoint s')
                    c.q('select trash_push($1)', dict(self.trash_item('long-' + field), **{field: 'T' * mb}))
                    outcomes.append('ok')
                except pgcluster.DbError as e:
                    c.q('rollback to savepoint s')
                    outcomes.append(re.search(r'[A-Z][A-Z_]+[A-Z]', e.message.replace('ERROR', '')).group())
            # A payload that compresses to almost nothing still counts its whole text (the attack
            # stored four of 40 MB in a trash of 64 MiB; the quota is lowered here to keep it quick).
            c.superuser("update private.quotas set value = 4 * 1024 * 1024 where name = 'trash_bytes'")
            for local_id in ['z1', 'z2', 'z3', 'z4']:
                try:
                    c.q('savepoint s')
                    c.q('select trash_push($1)', dict(self.trash_item(local_id), payload={'blob': 'Z' * (3 * mb)}))
                    outcomes.append('ok')
                except pgcluster.DbError as e:
                    c.q('rollback to savepoint s')
                    outcomes.append(re.search(r'[A-Z][A-Z_]+[A-Z]', e.message.replace('ERROR', '')).group())
            stored = int(c.superuser(
                "select coalesce(sum(octet_length(payload::text) + coalesce(octet_length(title), 0)"
                " + coalesce(octet_length(item_date), 0)), 0) from trash_items where user_id = $1",
                self.ids['stranger']).value())
            counted = int(c.superuser('select coalesce(sum(stored_bytes), 0) from trash_items where user_id = $1',
                                      self.ids['stranger']).value())
        self.assertEqual(outcomes, ['TOO_LARGE'] * 4 + ['ok', 'QUOTA_EXCEEDED', 'QUOTA_EXCEEDED', 'QUOTA_EXCEEDED'])
        self.assertLessEqual(stored, 4 * 1024 * 1024)
        self.assertGreaterEqual(counted, stored)

    def test_an_account_shares_a_bounded_number_of_teams_and_documents(self):
        uid = str(uuid.uuid4())

        def refused(c, sql, *params):
            c.q('savepoint s')
            self.assertRaisesRegex(pgcluster.DbError, 'QUOTA_EXCEEDED', c.q, sql, *params)
            c.q('rollback to savepoint s')

        with Caller(self.db, uid) as c:
            c.superuser("insert into auth.users (id, email) values ($1, 'many@example.org')", uid)
            c.superuser("update private.quotas set value = 5 where name = 'shared_teams'")
            teams = [json.loads(c.q("select share_team('T', $1)", 'l%d' % n).value())['id'] for n in range(5)]
            refused(c, "select share_team('T', 'one more')")
            # Sharing a team again answers its twin and takes no new place.
            self.assertEqual(json.loads(c.q("select share_team('T', 'l0')").value())['id'], teams[0])
            self.assertEqual(c.q('select count(*) from teams where owner_id = $1', uid).value(), '5')

            def doc(local_ref, pad=0, sheets=0):
                return {'version': 8, 'teams': [{'id': local_ref, 'teamName': 'T', 'pad': 'r' * pad}],
                        'trainingSheets': [{'id': 's%d' % n, 'teamId': local_ref} for n in range(sheets)]}

            # Documents of 27 MB on every team (scaled down here: 3 MB against 10 MB, to keep it
            # quick): the account's total stops them.
            mb = 1000 * 1000
            c.superuser("update private.quotas set value = 10 * 1000 * 1000 where name = 'shared_bytes'")
            c.superuser("update private.quotas set value = 4 * 1000 * 1000 where name = 'shared_document_bytes'")
            published = []
            for n, team in enumerate(teams):
                try:
                    c.q('savepoint s')
                    c.q(self.PUBLISH, team, doc('l%d' % n, 3 * mb), STAMP)
                    published.append(True)
                except pgcluster.DbError as e:
                    c.q('rollback to savepoint s')
                    self.assertIn('QUOTA_EXCEEDED', e.message)
                    published.append(False)
            self.assertEqual(published, [True, True, True, False, False])
            stored = int(c.superuser('select sum(octet_length(d.data::text)) from private.team_documents d'
                                     ' join teams t on t.id = d.team_id where t.owner_id = $1', uid).value())
            self.assertLessEqual(stored, 10 * mb)
            # A withdrawn document makes room; one over the limit of a document never fits.
            c.q('delete from team_shared_data where team_id = $1', teams[1])
            self.assertEqual(c.superuser('select count(*) from private.team_documents where team_id = $1', teams[1]).value(), '0')
            refused(c, self.PUBLISH, teams[1], doc('l1', 5 * mb), STAMP)
            c.q(self.PUBLISH, teams[1], doc('l1', 3 * mb), STAMP)
            # One sheet over the account's training sheets is refused before any of them becomes a row.
            c.superuser("update private.quotas set value = 64 * 1024 * 1024 where name in ('shared_bytes', 'shared_document_bytes')")
            refused(c, self.PUBLISH, teams[3], doc('l3', 0, 50001), STAMP)
            c.q(self.PUBLISH, teams[3], doc('l3', 0, 3), STAMP)
            self.assertEqual(c.superuser('select count(*) from team_sheets t join teams o on o.id = t.team_id'
                                         ' where o.owner_id = $1', uid).value(), '3')

    def test_the_people_who_run_the_team_announce_its_published_data_again(self):
        republish = 'select republish_shared_data($1)'
        for name in CALLERS:
            with self.subTest(caller=name), self.caller(name) as c:
                c.q('savepoint s')
                try:
                    stamp = c.q(republish, self.team).value()
                except pgcluster.DbError as e:
                    c.q('rollback to savepoint s')
                    self.assertNotIn(name, {'owner', 'coach'}, e.message)
                    self.assertIn('NOT_ALLOWED', e.message)
                    continue
                self.assertIn(name, {'owner', 'coach'})
                # New times for the followers' devices; the owner's document stays as he published it.
                c.become(self.ids['follower'])
                self.assertEqual(c.q('select updated_at, notify_at from team_shared_data').rows, [(stamp, stamp)])
                self.assertGreater(stamp, STAMP)
                c.become(self.ids['owner'])
                self.assertEqual(json.loads(c.q('select data::text from get_shared_data($1)', self.team).value()), DOCUMENT)
                self.assertEqual(c.q('select count(*) from team_sheets').value(), '2')
        self.expect('stranger', republish, 'NOT_FOUND', self.other_team)
        self.expect('anon', republish, 'permission denied', self.team)

    def test_a_hidden_administrator_shows_to_nobody_in_the_team(self):
        admin = self.ids['admin']
        with self.caller('admin') as c:
            c.q('select follow_team_by_code($1)', self.code)
            for name in CALLERS:
                with self.subTest(caller=name):
                    c.become(self.ids[name], anonymous=(name == 'guest'))
                    seen = c.q('select first_name from member_profiles where id = $1', admin).rows
                    embedded = c.q('select count(*) from team_members m join member_profiles p on p.id = m.user_id '
                                   'where m.user_id = $1', admin).value()
                    self.assertEqual((seen, embedded), ([('Admin',)], '1') if name == 'admin' else ([], '0'))

    def test_chat_lines_that_carry_team_data_reach_only_those_who_see_it(self):
        i, t = self.ids, self.team
        label = ("select kind || case when target_key is null then '' else ' on a value' end "
                 "from team_messages")
        everything = {'message', 'proposal on a value', 'message on a value', 'system on a value'}
        plain = {'message'}
        # A follower and a guest who chat but do not see the team's data; then the follower who does.
        for follower_sees in [False, True]:
            with self.caller('owner') as c:
                c.q("select send_message($1, 'Ada was great', $2, 'Ada · serve')", t, 'k' * 40)
                c.q('select set_member_permissions($1, $2, $3)', t, i['follower'], {'chat': True, 'see_data': follower_sees})
                c.q('select set_member_permissions($1, $2, $3)', t, i['guest'], {'chat': True})
                c.q("select decide_proposal($1, 'rejected', null)", self.proposal)
                for name in CALLERS:
                    with self.subTest(follower_sees=follower_sees, caller=name):
                        c.become(i[name], anonymous=(name == 'guest'))
                        read = {r[0] for r in c.q(label).rows}
                        expected = {'owner': everything, 'coach': everything, 'athlete': everything, 'admin': everything,
                                    'follower': everything if follower_sees else plain, 'guest': plain}
                        self.assertEqual(read, expected.get(name, set()))

    def test_a_chat_line_sent_again_under_its_id_is_kept_once(self):
        i, t = self.ids, self.team
        line = "select id::text, body, client_id::text from send_message($1, $2, null, null, $3::uuid)"
        lines = "select count(*) from team_messages where team_id = $1 and client_id = $2::uuid"
        mine, theirs = str(uuid.uuid4()), str(uuid.uuid4())
        # Who may chat keeps one line however often it is sent; the answer is the kept line.
        may_chat = {'owner', 'coach', 'athlete', 'admin'}
        for name in CALLERS:
            with self.subTest(caller=name), self.caller(name) as c:
                c.q('savepoint s')
                try:
                    first = c.q(line, t, 'Training at 19:30', mine).rows[0]
                except pgcluster.DbError as e:
                    c.q('rollback to savepoint s')
                    self.assertNotIn(name, may_chat, e.message)
                    self.assertIn('NOT_ALLOWED', e.message)
                    continue
                self.assertIn(name, may_chat)
                again = c.q(line, t, 'Training at 19:30', mine).rows[0]
                self.assertEqual(again, first)
                self.assertEqual(first[2], mine)
                c.become(i['owner'])
                self.assertEqual(c.q(lines, t, mine).value(), '1')
        with Caller(self.db, i['athlete']) as c:
            # The owner's line of an id; an attacker with a valid account who sends under that id
            # gets a line of his own (or his refusal), never the owner's line or its text.
            c.become(i['owner'])
            owner_line = c.q(line, t, 'Private plan', theirs).rows[0]
            c.become(i['athlete'])
            athlete_line = c.q(line, t, 'Hello', theirs).rows[0]
            self.assertNotEqual(athlete_line[0], owner_line[0])
            self.assertEqual(athlete_line[1], 'Hello')
            for name in ['follower', 'blocked', 'guest', 'stranger']:
                c.become(i[name], anonymous=(name == 'guest'))
                c.q('savepoint s')
                with self.assertRaisesRegex(pgcluster.DbError, 'NOT_ALLOWED'):
                    c.q(line, t, 'Hello', theirs)
                c.q('rollback to savepoint s')
            c.become(i['owner'])
            self.assertEqual(c.q(lines, t, theirs).value(), '2')
            # The same id in another team is another line.
            c.become(i['stranger'])
            other = c.q(line, self.other_team, 'Private plan', theirs).rows[0]
            self.assertNotEqual(other[0], owner_line[0])
            # An id is a UUID, nothing else.
            c.q('savepoint s')
            with self.assertRaises(pgcluster.DbError):
                c.q("select send_message($1, 'x', null, null, 'not-a-uuid')", self.other_team)
            c.q('rollback to savepoint s')
        # Without an id every send is a line of its own, as before.
        with self.caller('owner') as c:
            before = int(c.q('select count(*) from team_messages where team_id = $1', t).value())
            for _ in range(2):
                c.q("select send_message($1, 'Twice', null, null)", t)
            self.assertEqual(int(c.q('select count(*) from team_messages where team_id = $1', t).value()), before + 2)
        # A repeat is answered even when the author reached the per-minute limit meanwhile.
        with self.caller('owner') as c:
            kept = c.q(line, t, 'First', mine).rows[0]
            limited = False
            for n in range(25):
                c.q('savepoint s')
                try:
                    c.q(line, t, 'line %d' % n, str(uuid.uuid4()))
                except pgcluster.DbError as e:
                    c.q('rollback to savepoint s')
                    self.assertIn('RATE_LIMIT', e.message)
                    limited = True
                    break
            self.assertTrue(limited)
            self.assertEqual(c.q(line, t, 'First', mine).rows[0], kept)


    def test_a_line_sent_again_while_its_first_send_is_being_written_gets_that_line(self):
        # Two sends of one line let through at once, as by a server that was held up: the second
        # waits for the first and answers with its line, instead of failing on the unique index.
        t, mine = self.team, str(uuid.uuid4())
        line = "select id::text, body from send_message($1, 'Held up', null, null, $2::uuid)"
        first, second, watcher = CLUSTER.connect(), CLUSTER.connect(), CLUSTER.connect()
        answers = {}
        try:
            with Caller(first, self.ids['athlete'], commit=True) as c:
                answers['first'] = c.q(line, t, mine).rows[0]
                pid = second.execute('select pg_backend_pid()').value()

                def send_again():
                    with Caller(second, self.ids['athlete'], commit=True) as again:
                        try:
                            answers['second'] = again.q(line, t, mine).rows[0]
                        except pgcluster.DbError as e:
                            answers['second'] = e

                thread = threading.Thread(target=send_again)
                thread.start()
                # The second send waits on the first one's uncommitted line.
                waiting = "select count(*) from pg_stat_activity where pid = $1 and wait_event_type = 'Lock'"
                deadline = time.monotonic() + 20
                while watcher.execute(waiting, pid).value() != '1' and time.monotonic() < deadline:
                    time.sleep(0.01)
                self.assertEqual(watcher.execute(waiting, pid).value(), '1')
            thread.join(20)
            self.assertFalse(thread.is_alive())
            self.assertEqual(answers['second'], answers['first'])
            self.assertEqual(self.db.execute('select count(*) from team_messages where client_id = $1::uuid', mine).value(), '1')
        finally:
            self.db.execute('delete from team_messages where client_id = $1::uuid', mine)
            for db in (first, second, watcher):
                db.close()

    def test_a_sign_in_that_lost_the_account_tries_no_join_code(self):
        claim = ("insert into active_sessions (user_id, device_id) values (auth.uid(), $1) "
                 "on conflict (user_id) do update set device_id = excluded.device_id")
        attempts = 'select count(*) from private.join_attempts where user_id = $1'
        for name in CALLERS:
            uid, anonymous = self.ids[name], name == 'guest'
            with self.subTest(caller=name), Caller(self.db, uid, anonymous=anonymous) as c:
                for session, device in [('A', 'laptop'), ('B', 'tablet')]:
                    c.become(uid, anonymous=anonymous, session=session)
                    c.q(claim, device)
                # The sign-in that lost the account: refused before the code is looked at, and
                # nothing counted, for a wrong code and a right one alike.
                c.become(uid, anonymous=anonymous, session='A')
                for code in ['WRONG234', self.code]:
                    c.q('savepoint s')
                    with self.assertRaisesRegex(pgcluster.DbError, 'SESSION_TAKEN_OVER'):
                        c.q('select follow_team_by_code($1)', code)
                    c.q('rollback to savepoint s')
                self.assertEqual(c.superuser(attempts, uid).value(), '0')
                # The sign-in holding the account is answered as before.
                c.become(uid, anonymous=anonymous, session='B')
                answer = json.loads(c.q('select follow_team_by_code($1)', 'WRONG234').value())
                self.assertEqual(answer['error'], 'INVALID_CODE')
                self.assertEqual(c.superuser(attempts, uid).value(), '1')

    def test_profile_fields_keep_the_limits_of_their_form(self):
        own = 'update profiles set {} = $1 where id = auth.uid()'
        cases = [
            ('first_name', 'x' * (2 * 1024 * 1024), 'TOO_LARGE'), ('first_name', 'x' * 100, 1),
            ('last_name', 'x' * 101, 'TOO_LARGE'), ('phone', '+39 ' + '1' * 40, 'TOO_LARGE'),
            ('city', 'x' * 101, 'TOO_LARGE'), ('team_name', 'x' * 101, 'TOO_LARGE'), ('club', 'x' * 101, 'TOO_LARGE'),
            ('previous_teams', 'x' * 300, 1), ('previous_teams', 'x' * 301, 'TOO_LARGE'),
            ('guest_team', 'x' * 101, 'TOO_LARGE'), ('court_role', 'x' * 51, 'TOO_LARGE'),
            ('staff_role', 'x' * 51, 'TOO_LARGE'), ('dominant_hand', 'x' * 21, 'TOO_LARGE'),
            ('guest_relation', 'x' * 21, 'TOO_LARGE'), ('avatar_url', 'https://x/' + 'x' * 1000, 'TOO_LARGE'),
            ('jersey_number', 99, 1), ('jersey_number', 100, 'INVALID_VALUE'), ('jersey_number', -1, 'INVALID_VALUE'),
            ('height_cm', 260, 1), ('height_cm', 261, 'INVALID_VALUE'), ('height_cm', 49, 'INVALID_VALUE'),
        ]
        for name in CALLERS:
            for column, value, expected in cases:
                with self.subTest(caller=name, column=column, value=str(value)[:20]):
                    self.expect(name, own.format(column), expected, value)
        # A direct upsert and the sign-up metadata a profile is made from are held to the same limits.
        self.expect('stranger', "insert into profiles (id, first_name) values (auth.uid(), $1) "
                                "on conflict (id) do update set first_name = excluded.first_name",
                    'TOO_LARGE', 'x' * 200)
        self.expect('owner', "select 1 from member_profiles where first_name = $1", 0, 'x' * 100)
        uid = str(uuid.uuid4())
        with self.assertRaisesRegex(pgcluster.DbError, 'TOO_LARGE'):
            self.db.execute("insert into auth.users (id, email, raw_user_meta_data) values ($1, 'big@example.org', $2)",
                            uid, {'first_name': 'x' * 100000})

    def test_adding_a_follower_without_a_link_invites_him_onto_the_roster(self):
        i, t = self.ids, self.team
        row = 'select status, player_id from team_members where team_id = $1 and user_id = $2'
        add = 'select link_member($1, $2, null)'
        cases = [
            ('owner', add, 'follower', 'ok', ('requested', None)),
            ('coach', add, 'follower', 'ok', ('requested', None)),
            ('owner', "select link_member($1, $2, '')", 'follower', 'ok', ('requested', None)),
            ('owner', "select link_member($1, $2, 'p2')", 'follower', 'ok', ('requested', 'p2')),
            ('owner', add, 'athlete', 'ok', ('active', None)),
            ('owner', 'select set_member_player($1, $2, null)', 'follower', 'ok', ('follower', None)),
            ('owner', add, 'guest', 'NOT_ALLOWED', None),
            ('owner', add, 'blocked', 'BLOCKED', None),
            ('owner', add, 'stranger', 'NOT_FOUND', None),
            ('athlete', add, 'follower', 'NOT_ALLOWED', None),
            ('follower', add, 'follower', 'NOT_ALLOWED', None),
            ('guest', add, 'follower', 'NOT_ALLOWED', None),
            ('blocked', add, 'follower', 'NOT_ALLOWED', None),
            ('stranger', add, 'follower', 'NOT_ALLOWED', None),
            ('admin', add, 'follower', 'NOT_ALLOWED', None),
        ]
        for name, sql, subject, expected, after in cases:
            with self.subTest(caller=name, sql=sql, subject=subject), self.caller(name) as c:
                c.q('savepoint s')
                try:
                    c.q(sql, t, i[subject])
                    outcome = 'ok'
                except pgcluster.DbError as e:
                    c.q('rollback to savepoint s')
                    outcome = e.message
                self.assertIn(expected, outcome)
                if after:
                    c.become(i['owner'])
                    self.assertEqual(c.q(row, t, i[subject]).rows, [after])
        # The invited follower accepts and is on the roster, linked later.
        with self.caller('owner') as c:
            c.q(add, t, i['follower'])
            c.become(i['follower'])
            c.q('select accept_roster_invite($1)', t)
            c.become(i['owner'])
            self.assertEqual(c.q(row, t, i['follower']).rows, [('active', None)])

    def test_the_tables_the_application_listens_to_are_published_for_realtime(self):
        published = {r[0] for r in self.db.execute(
            "select schemaname || '.' || tablename from pg_publication_tables where pubname = 'supabase_realtime'").rows}
        self.assertEqual(published, {'public.active_sessions', 'public.team_shared_data', 'public.team_messages',
                                     'public.team_proposals'})

if __name__ == '__main__':
    unittest.main(verbosity=1)

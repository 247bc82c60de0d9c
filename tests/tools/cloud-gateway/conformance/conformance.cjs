'use strict';
// The local cloud gateway driven by the service's official JavaScript client: auth, REST,
// procedures, storage and realtime (both frame versions), each call checked against what the
// hosted service answers. Prints one line per check; exits 1 when any failed.
const { createClient } = require(process.env.VK_SUPABASE_JS);

const url = process.env.VK_CLOUD_URL;
const key = process.env.VK_CLOUD_KEY;
const email = `ada-${Date.now()}@example.org`;
const password = 'correct horse';
let failures = 0;

async function check(name, body) {
  try {
    await body();
    console.log(`ok   ${name}`);
  } catch (e) {
    failures += 1;
    console.log(`FAIL ${name}: ${e && e.stack ? e.stack : e}`);
  }
}

function expect(condition, message) {
  if (!condition) throw new Error(message);
}

function same(actual, expected, what) {
  const a = JSON.stringify(actual);
  const b = JSON.stringify(expected);
  if (a !== b) throw new Error(`${what}: got ${a}, expected ${b}`);
}

function noError(result, what) {
  if (result.error) throw new Error(`${what}: ${JSON.stringify(result.error)}`);
  return result.data;
}

async function until(condition, what, ms = 20000) {
  const end = Date.now() + ms;
  while (!condition()) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

function client(realtime = {}) {
  return createClient(url, key, {
    auth: { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false },
    // A loaded machine running the sanitizer build can take longer than the client's 10 s default to answer a join.
    realtime: { timeout: 30000, ...realtime },
  });
}

async function main() {
  const ada = client();
  let uid = '';
  let team = '';

  await check('auth: sign up with a password and metadata', async () => {
    const data = noError(await ada.auth.signUp({ email, password, options: { data: { first_name: 'Ada', role: 'coach' } } }), 'signUp');
    expect(data.session && data.session.access_token, 'no session after sign-up');
    uid = data.user.id;
  });
  await check('auth: sign in, read and update the user', async () => {
    const data = noError(await ada.auth.signInWithPassword({ email, password }), 'signIn');
    same(data.user.id, uid, 'user id');
    const user = noError(await ada.auth.getUser(), 'getUser').user;
    same(user.email, email, 'e-mail');
    const updated = noError(await ada.auth.updateUser({ data: { nickname: 'A' } }), 'updateUser').user;
    same(updated.user_metadata.nickname, 'A', 'metadata');
  });
  await check('auth: refresh gives a new session', async () => {
    const before = (await ada.auth.getSession()).data.session;
    const data = noError(await ada.auth.refreshSession(), 'refreshSession');
    expect(data.session.refresh_token !== before.refresh_token, 'refresh token not renewed');
  });
  await check('auth: a wrong password is refused', async () => {
    const other = client();
    const result = await other.auth.signInWithPassword({ email, password: 'wrong horse' });
    expect(result.error, 'no error');
    same(result.error.status, 400, 'status');
  });
  await check('auth: anonymous sign-in and sign-out', async () => {
    const guest = client();
    const data = noError(await guest.auth.signInAnonymously(), 'signInAnonymously');
    same(data.user.is_anonymous, true, 'is_anonymous');
    noError(await guest.auth.signOut(), 'signOut');
  });

  await check('rest: one row as a single object', async () => {
    const row = noError(await ada.from('profiles').select('id, first_name').eq('id', uid).single(), 'single');
    same([row.id, row.first_name], [uid, 'Ada'], 'profile');
  });
  await check('rest: upsert, update and exact count', async () => {
    const written = noError(await ada.from('active_sessions').upsert({ user_id: uid, device_id: 'node-1' }, { onConflict: 'user_id' }).select(), 'upsert');
    same(written.map((r) => r.device_id), ['node-1'], 'upserted rows');
    const counted = await ada.from('active_sessions').select('*', { count: 'exact', head: true }).eq('user_id', uid);
    noError(counted, 'count');
    same(counted.count, 1, 'count');
    const updated = noError(await ada.from('active_sessions').update({ device_label: 'Laptop' }).eq('user_id', uid).select(), 'update');
    same(updated[0].device_label, 'Laptop', 'updated label');
    const none = await ada.from('active_sessions').select('user_id', { count: 'exact' }).eq('user_id', '00000000-0000-0000-0000-000000000000');
    same([none.count, none.data.length], [0, 0], 'count of nothing');
  });
  await check('rest: range with an exact count', async () => {
    const result = await ada.from('profiles').select('id', { count: 'exact' }).range(0, 0);
    noError(result, 'range');
    same(result.data.length, 1, 'rows');
    expect(result.count >= 1, `count ${result.count}`);
  });
  await check('rest: an unknown table is an error', async () => {
    const result = await ada.from('no_such_table').select();
    expect(result.error && result.status === 404, `status ${result.status}`);
  });

  await check('rpc: a procedure by POST', async () => {
    const data = noError(await ada.rpc('share_team', { p_name: 'Tigers', p_local_ref: 't1' }), 'share_team');
    expect(data && data.id, 'no team id');
    team = data.id;
  });
  await check('rpc: GET calls run read-only', async () => {
    noError(await ada.rpc('my_permissions', { p_team: team }, { get: true }), 'my_permissions by GET');
    const writing = await ada.rpc('share_team', { p_name: 'Lions', p_local_ref: 't2' }, { get: true });
    expect(writing.error, 'a writing procedure ran by GET');
  });

  const bucket = ada.storage.from('avatars');
  // The avatars bucket takes JPEG pictures only, judged by their first bytes.
  const path = `${uid}/avatar.jpg`;
  const jpeg = (text) => Buffer.concat([Buffer.from([0xff, 0xd8, 0xff, 0xe0]), Buffer.from(text)]);
  const picture = (text) => jpeg(text).toString('latin1');
  await check('storage: a Blob upload stores only the file', async () => {
    noError(await bucket.upload(path, new Blob([jpeg('hello world')], { type: 'image/jpeg' })), 'upload');
    const blob = noError(await bucket.download(path), 'download');
    same(Buffer.from(await blob.arrayBuffer()).toString('latin1'), picture('hello world'), 'content');
  });
  await check('storage: bytes replace it with upsert', async () => {
    noError(await bucket.upload(path, jpeg('second'), { upsert: true, contentType: 'image/jpeg' }), 'upload');
    same(Buffer.from(await noError(await bucket.download(path), 'download').arrayBuffer()).toString('latin1'), picture('second'), 'content');
  });
  await check('storage: a file that is no picture is refused', async () => {
    const refused = await bucket.upload(`${uid}/page.html`, Buffer.from('<script>alert(1)</script>'), { contentType: 'text/html' });
    expect(refused.error, 'a page was stored in the avatars bucket');
  });
  await check('storage: list the folder', async () => {
    const entries = noError(await bucket.list(uid), 'list');
    same(entries.map((e) => e.name), ['avatar.jpg'], 'names');
  });
  await check('storage: signed and public links', async () => {
    const signed = noError(await bucket.createSignedUrl(path, 60), 'createSignedUrl');
    const bytes = async (url) => Buffer.from(await (await fetch(url)).arrayBuffer()).toString('latin1');
    same(await bytes(signed.signedUrl), picture('second'), 'signed content');
    const many = noError(await bucket.createSignedUrls([path], 60), 'createSignedUrls');
    same(await bytes(many[0].signedUrl), picture('second'), 'signed content of the batch');
    const link = bucket.getPublicUrl(path).data.publicUrl;
    same(await bytes(link), picture('second'), 'public content');
  });
  await check('storage: remove', async () => {
    same(noError(await bucket.remove([path]), 'remove').length, 1, 'removed');
  });

  for (const vsn of [undefined, '1.0.0']) {
    await check(`realtime: row changes with protocol ${vsn || 'default (2.0.0)'}`, async () => {
      const watcher = client(vsn ? { vsn } : {});
      try {
        const session = noError(await watcher.auth.signInWithPassword({ email, password }), 'signIn').session;
        await watcher.realtime.setAuth(session.access_token);
        same(watcher.realtime.vsn, vsn || '2.0.0', 'protocol');
        const events = [];
        const channel = watcher.channel(`shared-${vsn || 'default'}`).on('postgres_changes',
          { event: '*', schema: 'public', table: 'team_shared_data', filter: `team_id=eq.${team}` }, (p) => events.push(p));
        await new Promise((resolve, reject) => {
          const timer = setTimeout(() => reject(new Error('no subscription')), 20000);
          channel.subscribe((status, err) => {
            if (status === 'SUBSCRIBED') {
              clearTimeout(timer);
              resolve();
            } else if (status !== 'CLOSED') {
              clearTimeout(timer);
              reject(new Error(`${status} ${err}`));
            }
          });
        });
        const shared = ada.from('team_shared_data');
        noError(await shared.insert({ team_id: team, data: { teams: [{ id: 't1' }] }, updated_at: '2026-03-01T10:00:00.000Z' }), 'insert');
        await until(() => events.length >= 1, 'the insert');
        noError(await shared.update({ updated_at: '2026-03-02T10:00:00.000Z' }).eq('team_id', team), 'update');
        await until(() => events.length >= 2, 'the update');
        noError(await shared.delete().eq('team_id', team), 'delete');
        await until(() => events.length >= 3, 'the deletion');
        same(events.map((e) => e.eventType), ['INSERT', 'UPDATE', 'DELETE'], 'events');
        same([events[0].new.team_id, events[1].old.team_id, events[2].old.team_id], [team, team, team], 'rows');
        same(Date.parse(events[1].new.updated_at), Date.parse('2026-03-02T10:00:00.000Z'), 'updated row');
        same([events[0].schema, events[0].table], ['public', 'team_shared_data'], 'table');
        expect(!Number.isNaN(Date.parse(events[0].commit_timestamp)), 'commit_timestamp');
      } finally {
        await watcher.removeAllChannels();
        watcher.realtime.disconnect();
      }
    });
  }
}

main()
  .catch((e) => {
    failures += 1;
    console.log(`FAIL ${e && e.stack ? e.stack : e}`);
  })
  .finally(() => {
    console.log(failures ? `${failures} check(s) failed` : 'all checks passed');
    process.exit(failures ? 1 : 0);
  });

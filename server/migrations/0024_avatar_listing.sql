-- Avatars: listing the bucket shows each signed-in caller his own folder only. The bucket stays
-- public, so a photo is still opened by its link (the storage service reads a public bucket's
-- objects with its own rights); but its object rows named every account's id to anyone holding
-- the project's publishable key.

drop policy if exists "avatars are public" on storage.objects;
drop policy if exists "avatars in own folder: select" on storage.objects;
create policy "avatars in own folder: select" on storage.objects for select to authenticated
  using (bucket_id = 'avatars' and (storage.foldername(name))[1] = auth.uid()::text);

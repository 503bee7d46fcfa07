-- The last granted event of a subject, asked at every passage, is found in
-- the index alone, however long the history of access events grows.
CREATE INDEX IF NOT EXISTS `access__subject_id_granted_id` ON `access` (`subject_id`, `granted`, `id`);

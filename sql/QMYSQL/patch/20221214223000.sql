-- The last granted event of a subject, asked at every passage, is found in
-- the index alone, however long the history of access events grows.
ALTER TABLE `access` ADD KEY IF NOT EXISTS `access__subject_id_granted_id` (`subject_id`, `granted`, `id`);

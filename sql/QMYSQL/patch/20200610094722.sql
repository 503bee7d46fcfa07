ALTER TABLE `contact` ADD COLUMN IF NOT EXISTS `subject_id` int(11) DEFAULT NULL AFTER `id`, ADD COLUMN IF NOT EXISTS `approval_number` varchar(45) DEFAULT NULL AFTER `email`;

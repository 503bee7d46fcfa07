ALTER TABLE `subject` ADD COLUMN IF NOT EXISTS `type_id` int(11) DEFAULT NULL AFTER `id`, ADD COLUMN IF NOT EXISTS `type` varchar(45) DEFAULT NULL AFTER `type_id`, ADD COLUMN IF NOT EXISTS `status` varchar(45) DEFAULT 'aktivan' AFTER `property`;
ALTER TABLE `subject` DROP COLUMN IF EXISTS `flags`;

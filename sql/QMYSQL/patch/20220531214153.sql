ALTER TABLE `document` ADD COLUMN IF NOT EXISTS `location_id` int(11) DEFAULT NULL, ADD COLUMN IF NOT EXISTS `active` int(11) DEFAULT NULL, ADD INDEX IF NOT EXISTS `document__location_id` (`location_id`);
ALTER TABLE `document` ADD CONSTRAINT `document__location_id_fk` FOREIGN KEY IF NOT EXISTS (`location_id`) REFERENCES `subject` (`id`);
ALTER TABLE `document` MODIFY COLUMN `type_id` int(11) DEFAULT NULL, MODIFY COLUMN `description` varchar(255) DEFAULT NULL;

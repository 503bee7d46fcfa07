ALTER TABLE `item_stock` MODIFY COLUMN `id` int(11) NOT NULL, DROP INDEX IF EXISTS `PRIMARY`;
ALTER TABLE `item_stock` ADD INDEX IF NOT EXISTS `item_stock__item_id_fk` (`item_id`), ADD INDEX IF NOT EXISTS `item_stock__subject_id_fk` (`subject_id`);
ALTER TABLE `item_stock` DROP INDEX IF EXISTS `item_stock_variant`;
ALTER TABLE `item_stock` ADD COLUMN IF NOT EXISTS `type_flag` int(11) DEFAULT NULL AFTER `id`, ADD COLUMN IF NOT EXISTS `location_id` int(11) NULL AFTER `subject_id`, ADD COLUMN IF NOT EXISTS `version` int(11) DEFAULT NULL, ADD INDEX IF NOT EXISTS `item_stock__location_id` (`location_id`);
ALTER TABLE `item_stock` ADD CONSTRAINT `item_stock__location_id_fk` FOREIGN KEY IF NOT EXISTS (`location_id`) REFERENCES `subject` (`id`) ON DELETE CASCADE ON UPDATE CASCADE;

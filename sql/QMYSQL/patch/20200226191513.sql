INSERT IGNORE INTO `payment_type` (`id`, `name`, `active`, `fiscal_id`, `remote_id`) VALUES (6, 'Vaučer', 0, 2, 5);
ALTER TABLE `document_item` ADD COLUMN IF NOT EXISTS `bundle_item_id` int(11) DEFAULT NULL AFTER `item_id`, ADD INDEX IF NOT EXISTS `document_item__bundle_item_id` (`bundle_item_id`);
ALTER TABLE `document_item` ADD CONSTRAINT `document_item__bundle_item_id_fk` FOREIGN KEY IF NOT EXISTS (`bundle_item_id`) REFERENCES `item` (`id`);

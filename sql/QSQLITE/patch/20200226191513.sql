INSERT OR IGNORE INTO `payment_type` (`id`, `name`, `active`, `fiscal_id`, `remote_id`) VALUES (6, 'Vaučer', 0, 2, 5);
-- a second run finds this done already
ALTER TABLE `document_item` ADD COLUMN `bundle_item_id` INT DEFAULT NULL;
CREATE INDEX IF NOT EXISTS `document_item__bundle_item_id` ON `document_item` (`bundle_item_id`);

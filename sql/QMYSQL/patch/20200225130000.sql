ALTER TABLE `discount` ADD COLUMN IF NOT EXISTS `reference` varchar(45) DEFAULT NULL AFTER `valid_until`, ADD COLUMN IF NOT EXISTS `deleted` int(11) NOT NULL DEFAULT 0;
ALTER TABLE `document_item_discount` ADD COLUMN IF NOT EXISTS `reference` varchar(45) DEFAULT NULL, ADD COLUMN IF NOT EXISTS `apply` int(11) DEFAULT NULL;
UPDATE `document_item_discount` SET `name` = '' WHERE `name` IS NULL;
ALTER TABLE `document_item_discount` MODIFY COLUMN `name` varchar(255) CHARACTER SET utf8 COLLATE utf8_general_ci NOT NULL;

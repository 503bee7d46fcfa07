ALTER TABLE `file` MODIFY COLUMN `data` mediumblob DEFAULT NULL, MODIFY COLUMN `size` int(11) NOT NULL DEFAULT 0, ADD COLUMN IF NOT EXISTS `version` int(11) DEFAULT NULL, ADD COLUMN IF NOT EXISTS `updated` int(11) DEFAULT NULL;
ALTER TABLE `discount` ADD COLUMN IF NOT EXISTS `quantity` decimal(10,3) NOT NULL DEFAULT 0 AFTER `amount`;
INSERT IGNORE INTO `document_type` (`id`, `name`, `type`, `customer`, `stock`, `item`, `payment`, `code`, `report`, `fiscal`, `sync`, `active`) VALUES (18, 'NALOG ZA SERVIS', 'service', 1, 0, 1, 0, 18, 1, 0, 1, 1);
ALTER TABLE `document_graph` MODIFY COLUMN `version` bigint(20) NOT NULL;

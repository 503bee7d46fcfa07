CREATE TABLE IF NOT EXISTS `fiscal_pending` (`document_id` bigint(20) NOT NULL, `till` varchar(64) NOT NULL, `started_at` datetime NOT NULL, `reference` varchar(255) DEFAULT NULL, PRIMARY KEY (`document_id`), KEY `fiscal_pending__till` (`till`), CONSTRAINT `fiscal_pending__document_id_fk` FOREIGN KEY (`document_id`) REFERENCES `document` (`id`) ON DELETE CASCADE ON UPDATE CASCADE) ENGINE=InnoDB DEFAULT CHARSET=utf8;
ALTER TABLE `document` ADD INDEX IF NOT EXISTS `document__type_id_issue_date` (`type_id`, `issue_date`);
ALTER TABLE `item_stock` ADD COLUMN IF NOT EXISTS `row_order` bigint(20) NOT NULL AUTO_INCREMENT, ADD UNIQUE KEY IF NOT EXISTS `item_stock__row_order` (`row_order`);
DELETE `s` FROM `item_stock` `s` JOIN `item_stock` `t` ON `t`.`id` = `s`.`id` AND `t`.`row_order` > `s`.`row_order`;
ALTER TABLE `item_stock` DROP COLUMN IF EXISTS `row_order`, ADD PRIMARY KEY IF NOT EXISTS (`id`);

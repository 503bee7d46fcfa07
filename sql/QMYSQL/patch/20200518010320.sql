CREATE TABLE IF NOT EXISTS `installment` (
  `id` bigint(20) NOT NULL AUTO_INCREMENT,
  `document_id` bigint(20) NOT NULL,
  `due_date` datetime NOT NULL,
  `amount` decimal(10,2) NOT NULL,
  `payment_date` date DEFAULT NULL,
  `note` varchar(256) CHARACTER SET utf8 COLLATE utf8_bin DEFAULT NULL,
  PRIMARY KEY (`id`),
  KEY `installment__document_id` (`document_id`),
  CONSTRAINT `installment__document_id_fk` FOREIGN KEY (`document_id`) REFERENCES `document` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8 COLLATE=utf8_bin;
ALTER TABLE `document` ADD COLUMN IF NOT EXISTS `due_date` datetime DEFAULT NULL AFTER `issue_date`, ADD COLUMN IF NOT EXISTS `payment_date` datetime DEFAULT NULL AFTER `due_date`;
ALTER TABLE `payment_type` ADD COLUMN IF NOT EXISTS `installment` tinyint(1) NOT NULL DEFAULT '0' AFTER `contact`;

CREATE TABLE IF NOT EXISTS `tax_exempt` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `code` varchar(32) DEFAULT NULL,
  `name` varchar(1000) DEFAULT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;
CREATE TABLE IF NOT EXISTS `fiscal` (
  `id` bigint(20) NOT NULL AUTO_INCREMENT,
  `type_id` bigint(20) DEFAULT NULL,
  `document_id` bigint(20) DEFAULT NULL,
  `reference_id` bigint(20) DEFAULT NULL,
  `issue_date` datetime DEFAULT NULL,
  `subsequent` varchar(255) DEFAULT NULL,
  `company` varchar(255) DEFAULT NULL,
  `store` varchar(255) DEFAULT NULL,
  `device` varchar(255) DEFAULT NULL,
  `software` varchar(255) DEFAULT NULL,
  `number` varchar(255) DEFAULT NULL,
  `amount` decimal(10,2) DEFAULT NULL,
  `signature` varchar(255) DEFAULT NULL,
  `url` varchar(255) DEFAULT NULL,
  `fiscal_date` datetime DEFAULT NULL,
  `code` varchar(255) DEFAULT NULL,
  `user` varchar(255) DEFAULT NULL,
  `error` varchar(255) DEFAULT NULL,
  `invoice_type` varchar(255) DEFAULT NULL,
  `corrective_type` varchar(255) DEFAULT NULL,
  PRIMARY KEY (`id`),
  KEY `fiscal__document_id` (`document_id`),
  KEY `fiscal__reference_id` (`reference_id`),
  CONSTRAINT `fiscal__reference_id_fk` FOREIGN KEY (`reference_id`) REFERENCES `fiscal` (`id`) ON DELETE RESTRICT ON UPDATE CASCADE,
  CONSTRAINT `fiscal__document_id_fk` FOREIGN KEY (`document_id`) REFERENCES `document` (`id`) ON DELETE RESTRICT ON UPDATE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;
ALTER TABLE `document` ADD COLUMN IF NOT EXISTS `fiscal_id` int(11) DEFAULT NULL AFTER `status`;

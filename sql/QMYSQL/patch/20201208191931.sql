CREATE TABLE IF NOT EXISTS `document_option` (
  `id` int(11) NOT NULL,
  `document_type_id` int(11) DEFAULT NULL,
  `name` varchar(100) NOT NULL,
  `version` int(11) DEFAULT NULL,
  PRIMARY KEY (`id`),
  KEY `document_option__document_type_id` (`document_type_id`),
  CONSTRAINT `document_option__document_type_id_fk` FOREIGN KEY (`document_type_id`) REFERENCES `document_type` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;
ALTER TABLE `document` ADD COLUMN IF NOT EXISTS `document_id` bigint(20) DEFAULT NULL AFTER `id`, ADD COLUMN IF NOT EXISTS `document_option_id` int(11) DEFAULT NULL AFTER `type_id`, ADD INDEX IF NOT EXISTS `document__document_id` (`document_id`), ADD INDEX IF NOT EXISTS `document__document_option_id` (`document_option_id`);
ALTER TABLE `document` ADD CONSTRAINT `document__document_id_fk` FOREIGN KEY IF NOT EXISTS (`document_id`) REFERENCES `document` (`id`);
ALTER TABLE `document` ADD CONSTRAINT `document__document_option_id_fk` FOREIGN KEY IF NOT EXISTS (`document_option_id`) REFERENCES `document_option` (`id`) ON DELETE RESTRICT ON UPDATE RESTRICT;

CREATE TABLE IF NOT EXISTS `payment_terminal` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `subject_id` int(11) DEFAULT NULL,
  `name` varchar(255) NOT NULL,
  `version` int(11) DEFAULT NULL,
  `deleted` int(11) NOT NULL DEFAULT '0',
  PRIMARY KEY (`id`),
  KEY `payment_terminal__subject_id` (`subject_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;
ALTER TABLE `payment` ADD COLUMN IF NOT EXISTS `terminal_id` int(11) DEFAULT NULL AFTER `document_id`, ADD INDEX IF NOT EXISTS `payment__terminal_id` (`terminal_id`);
ALTER TABLE `payment` ADD CONSTRAINT `payment__terminal_id_fk` FOREIGN KEY IF NOT EXISTS (`terminal_id`) REFERENCES `payment_terminal` (`id`);
ALTER TABLE `payment_type` ADD COLUMN IF NOT EXISTS `version` int(11) DEFAULT NULL;

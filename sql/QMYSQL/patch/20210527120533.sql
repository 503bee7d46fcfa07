CREATE TABLE IF NOT EXISTS `identity_type` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `code` varchar(25) NOT NULL,
  `name` varchar(250) NOT NULL,
  `description` varchar(250) DEFAULT NULL,
  `version` int(11) DEFAULT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;
ALTER TABLE `subject` ADD COLUMN IF NOT EXISTS `identity_type_id` int(11) DEFAULT NULL AFTER `phone`, ADD INDEX IF NOT EXISTS `subject__identity_type_id` (`identity_type_id`);
ALTER TABLE `subject` ADD CONSTRAINT `subject__identity_type_id_fk` FOREIGN KEY IF NOT EXISTS (`identity_type_id`) REFERENCES `identity_type` (`id`) ON DELETE SET NULL ON UPDATE CASCADE;

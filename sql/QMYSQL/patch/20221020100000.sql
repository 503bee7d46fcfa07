-- Named values kept across restarts (value loggers): a name per variable
-- and every stored state of it with the time of the write. The newest row
-- is the value at the next start.
CREATE TABLE IF NOT EXISTS `variable` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `name` varchar(45) CHARACTER SET utf8 COLLATE utf8_bin NOT NULL,
  PRIMARY KEY (`id`),
  UNIQUE KEY `variable__name` (`name`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE IF NOT EXISTS `variable_record` (
  `id` bigint(20) NOT NULL AUTO_INCREMENT,
  `variable_id` int(11) NOT NULL,
  `record_date` datetime NOT NULL,
  `value` double DEFAULT NULL,
  PRIMARY KEY (`id`),
  KEY `variable_record__variable_id` (`variable_id`),
  CONSTRAINT `variable_record__variable_id_fk` FOREIGN KEY (`variable_id`) REFERENCES `variable` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

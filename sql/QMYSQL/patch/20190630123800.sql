ALTER TABLE `shift` ADD COLUMN IF NOT EXISTS `active_user_id` int(11) NULL AFTER `user_id`;
CREATE TABLE IF NOT EXISTS `shift_user` (
  `id` bigint(20) NOT NULL AUTO_INCREMENT,
  `shift_id` bigint(20) NOT NULL,
  `user_id` int(11) NOT NULL,
  PRIMARY KEY (`id`),
  KEY `shift_user__shift_id` (`shift_id`),
  KEY `shift_user__user_id` (`user_id`),
  CONSTRAINT `shift__user_shift_id_fk` FOREIGN KEY (`shift_id`) REFERENCES `shift` (`id`),
  CONSTRAINT `shift__user_user_id_fk` FOREIGN KEY (`user_id`) REFERENCES `user` (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

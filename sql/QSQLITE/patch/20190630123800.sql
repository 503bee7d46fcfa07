-- a second run finds this done already
ALTER TABLE `shift` ADD COLUMN `active_user_id` INT NULL;
CREATE TABLE IF NOT EXISTS `shift_user` (
  `id` INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
  `shift_id` INTEGER NOT NULL,
  `user_id` INT NOT NULL,
  CONSTRAINT `shift__user_shift_id_fk` FOREIGN KEY (`shift_id`) REFERENCES `shift` (`id`) ON DELETE RESTRICT ON UPDATE RESTRICT,
  CONSTRAINT `shift__user_user_id_fk` FOREIGN KEY (`user_id`) REFERENCES `user` (`id`) ON DELETE RESTRICT ON UPDATE RESTRICT
);
CREATE INDEX IF NOT EXISTS `shift_user__shift_id` ON `shift_user` (`shift_id` DESC);
CREATE INDEX IF NOT EXISTS `shift_user__user_id` ON `shift_user` (`user_id` DESC);

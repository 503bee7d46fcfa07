-- a second run finds this done already
ALTER TABLE `user` ADD COLUMN `flags` INT NOT NULL DEFAULT 0;
-- a second run finds this done already
ALTER TABLE `user` ADD COLUMN `visible` INT NOT NULL DEFAULT 1;
-- a second run finds this done already
ALTER TABLE `user` ADD COLUMN `home_id` INT NOT NULL DEFAULT 1;
CREATE INDEX IF NOT EXISTS `user__home_id` ON `user` (`home_id` DESC);

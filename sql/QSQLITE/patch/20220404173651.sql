-- a second run finds this done already
ALTER TABLE `user` ADD COLUMN `password_bcrypt` INT DEFAULT NULL;
-- a second run finds this done already
ALTER TABLE `user` ADD COLUMN `remember_token` VARCHAR(100) DEFAULT NULL COLLATE BINARY;
-- a second run finds this done already
ALTER TABLE `user` ADD COLUMN `created_at` TIMESTAMP NULL DEFAULT NULL;
-- a second run finds this done already
ALTER TABLE `user` ADD COLUMN `updated_at` TIMESTAMP NULL DEFAULT NULL;
-- a second run finds this done already
ALTER TABLE `user` ADD COLUMN `email_verified_at` TIMESTAMP NULL DEFAULT NULL;

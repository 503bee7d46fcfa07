-- a second run finds this done already
ALTER TABLE `discount` ADD COLUMN `reference` VARCHAR(45) DEFAULT NULL COLLATE NOCASE;
-- a second run finds this done already
ALTER TABLE `discount` ADD COLUMN `deleted` INT NOT NULL DEFAULT 0;
-- a second run finds this done already
ALTER TABLE `document_item_discount` ADD COLUMN `reference` VARCHAR(45) DEFAULT NULL COLLATE NOCASE;
-- a second run finds this done already
ALTER TABLE `document_item_discount` ADD COLUMN `apply` INT DEFAULT NULL;

-- a second run finds this done already
ALTER TABLE `document_type` ADD COLUMN `item` INT NOT NULL DEFAULT 1;

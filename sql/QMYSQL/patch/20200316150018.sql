ALTER TABLE `document_item` MODIFY COLUMN `quantity` decimal(10,3) NOT NULL, MODIFY COLUMN `price` decimal(10,4) NOT NULL, MODIFY COLUMN `discount` decimal(10,4) NOT NULL;

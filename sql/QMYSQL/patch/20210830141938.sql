UPDATE `document_item` SET `discount_percent` = CASE WHEN `quantity` * `price` = 0 THEN 0 ELSE `discount` * 100.0 / (`quantity` * `price`) END;
UPDATE `document_item` SET `discount` = `discount_percent` * `quantity` * `price` / 100.0;
UPDATE `document_item` SET `total` = `quantity` * `price` - `discount`;
UPDATE `document_item` SET `tax_amount` = `total` * COALESCE(`tax_percent`, 0) / (100.0 + COALESCE(`tax_percent`, 0));
UPDATE `document_item` SET `total` = `total` - `tax_amount` WHERE `tax_exempt_id` IS NOT NULL;
commit;

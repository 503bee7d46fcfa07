CREATE TABLE IF NOT EXISTS `document_number` (
  `code` INT NOT NULL,
  `year` INT NOT NULL,
  `number` INT NOT NULL DEFAULT 0,
  PRIMARY KEY (`code`, `year`)
);
INSERT OR IGNORE INTO `document_number` (`code`, `year`, `number`) SELECT t.`code`, CAST(strftime('%Y', d.`issue_date`) AS INTEGER), MAX(d.`number`) FROM `document` d JOIN `document_type` t ON t.`id` = d.`type_id` WHERE d.`number` IS NOT NULL GROUP BY t.`code`, CAST(strftime('%Y', d.`issue_date`) AS INTEGER);

CREATE TABLE IF NOT EXISTS `fiscal_pending` (
  `document_id` INTEGER PRIMARY KEY NOT NULL,
  `till` VARCHAR(64) NOT NULL,
  `started_at` DATETIME NOT NULL,
  `reference` VARCHAR(255) DEFAULT NULL,
  CONSTRAINT `fiscal_pending__document_id_fk` FOREIGN KEY (`document_id`) REFERENCES `document` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
);
CREATE INDEX IF NOT EXISTS `fiscal_pending__till` ON `fiscal_pending` (`till`);
CREATE INDEX IF NOT EXISTS `document__type_id_issue_date` ON `document` (`type_id`, `issue_date`);
DELETE FROM `item_stock` WHERE `rowid` NOT IN (SELECT MAX(`rowid`) FROM `item_stock` GROUP BY `id`);
CREATE UNIQUE INDEX IF NOT EXISTS `item_stock__id` ON `item_stock` (`id`);

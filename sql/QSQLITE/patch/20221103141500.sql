-- The older packet-port layer: packet ports, the names of their kinds and
-- the concentrators that share one port among eight channels, with the
-- rows the layer starts from.
CREATE TABLE IF NOT EXISTS `Portovi` (
  `ID` INTEGER PRIMARY KEY,
  `VrstaID` INTEGER DEFAULT 1,
  `Opis` VARCHAR(30),
  `Adresa` VARCHAR(30),
  `Port` INTEGER DEFAULT 4001,
  `Baud` INTEGER DEFAULT 9600,
  `DataBits` INTEGER DEFAULT 8,
  `Parity` INTEGER DEFAULT 0,
  `StopBits` INTEGER DEFAULT 0,
  `FlowControl` INTEGER DEFAULT 0
);
INSERT OR IGNORE INTO `Portovi` (`ID`, `VrstaID`, `Opis`, `Adresa`, `Port`) VALUES
  (0, 5, 'Terminal', '127.0.0.1', 22),
  (1, 2, 'COM1-9600', 'COM1', 4001),
  (2, 3, 'TCP-201', '192.168.1.201', 4201),
  (3, 4, 'UDP-201', '192.168.1.201', 4201);

CREATE TABLE IF NOT EXISTS `PortoviVrste` (
  `ID` INTEGER PRIMARY KEY,
  `Vrsta` VARCHAR(30)
);
INSERT OR IGNORE INTO `PortoviVrste` (`ID`, `Vrsta`) VALUES
  (0, 'NULL'), (1, 'LPT'), (2, 'RS232'), (3, 'TCP-IP'), (4, 'UDP'), (5, 'Terminal');

CREATE TABLE IF NOT EXISTS `PortoviMux` (
  `ID` INTEGER PRIMARY KEY,
  `VrstaID` INTEGER DEFAULT 1,
  `Opis` VARCHAR(30),
  `MasterID` INTEGER,
  `Slave0ID` INTEGER,
  `Slave1ID` INTEGER,
  `Slave2ID` INTEGER,
  `Slave3ID` INTEGER,
  `Slave4ID` INTEGER,
  `Slave5ID` INTEGER,
  `Slave6ID` INTEGER,
  `Slave7ID` INTEGER
);
